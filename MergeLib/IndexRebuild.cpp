/*
 * Turns an index step, which is plain data, into index files. Each generator definition becomes an
 * object that reads its fields from the database, and each file definition then picks one of those
 * objects by position and may add a flag filter. One path has the database write the files into
 * the simulator's DATABASE folder; the other builds the same files in memory and passes them to a
 * callback. The generators refer to the database, so it must outlive the call that makes them.
 */
#include "MergeLib/IndexRebuild.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "DbLib/IndexGenAica.h"
#include "DbLib/IndexGenField.h"
#include "DbLib/IndexGenLatLon.h"
#include "DbLib/IndexGenMulti.h"
#include "DbLib/ZelDb.h"
#include "PodLib/InstallationLayout.h"
#include "PodLib/SimulatorDirectory.h"
#include "common/MessageSink.h"

namespace {

std::unique_ptr<IndexGen> MakeGenerator(const GeneratorDefinition& definition, const ZelDb& database) {
  switch (definition.kind) {
    case GeneratorDefinition::Kind::kField:
      return std::make_unique<IndexGenField>(database, definition.firstField);
    case GeneratorDefinition::Kind::kMulti:
      return std::make_unique<IndexGenMulti>(database, definition.firstField, definition.secondField);
    case GeneratorDefinition::Kind::kLatLon:
      return std::make_unique<IndexGenLatLon>(database, definition.firstField, definition.secondField);
    case GeneratorDefinition::Kind::kAica:
      return std::make_unique<IndexGenAica>(database);
  }
  // Each listed kind returns above, so only a value outside the enumeration gets here. The callers
  // dereference the generator without testing it, so a new kind needs its own case.
  return nullptr;
}

std::vector<std::unique_ptr<IndexGen>> MakeGenerators(const IndexStep& step, const ZelDb& database) {
  std::vector<std::unique_ptr<IndexGen>> generators;
  // One generator for each definition, in the same order, because files refer to them by position.
  for (const GeneratorDefinition& definition : step.generators)
    generators.push_back(MakeGenerator(definition, database));
  return generators;
}

// A null field name means that the file takes no filter; it must be tested first, since a
// std::string cannot be built from a null pointer.
std::optional<std::string> FilterField(const IndexFileDefinition& file) {
  return file.filterField != nullptr ? std::optional<std::string>(file.filterField) : std::nullopt;
}

}  // namespace

void RebuildIndex(const IndexStep& step, ZelDb& database) {
  MessageSink::Instance().Print("%s", step.progressLine);
  // Every generator exists before the first file is written, so a template that lacks a field
  // leaves all of this database's index files as they were.
  const std::vector<std::unique_ptr<IndexGen>> generators = MakeGenerators(step, database);
  // Several files may share one generator and differ only in their filter. A position outside the
  // list, a negative one included, makes at() throw, and the files before it are then already
  // written.
  for (const IndexFileDefinition& file : step.files)
    database.CreateIndex(GetSimulatorDirectory() + InDatabaseFolder(file.fileName),
                         *generators.at(static_cast<std::size_t>(file.generator)), FilterField(file),
                         file.filterMask);
}

void ForEachIndexFile(const IndexStep& step, const ZelDb& database, std::int32_t timeStamp,
                      const std::function<void(IndexFileImage& file)>& take) {
  const std::vector<std::unique_ptr<IndexGen>> generators = MakeGenerators(step, database);
  for (const IndexFileDefinition& file : step.files) {
    IndexFileImage image{file.fileName,
                         database.MakeIndexFile(*generators.at(static_cast<std::size_t>(file.generator)),
                                                FilterField(file), file.filterMask, timeStamp)};
    // The image is not const, so the callback can move the bytes out, as MakeIndexFiles does;
    // otherwise they are freed before the next file is built.
    take(image);
  }
}

std::vector<IndexFileImage> MakeIndexFiles(const IndexStep& step, const ZelDb& database,
                                           std::int32_t timeStamp) {
  std::vector<IndexFileImage> images;
  ForEachIndexFile(step, database, timeStamp, [&images](IndexFileImage& file) { images.push_back(std::move(file)); });
  return images;
}
