#include "MergeLib/IndexRebuild.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "DbLib/IndexFileWriter.h"
#include "DbLib/IndexGenAica.h"
#include "DbLib/IndexGenField.h"
#include "DbLib/IndexGenLatLon.h"
#include "DbLib/IndexGenMulti.h"
#include "DbLib/ZelDb.h"
#include "PodLib/InstallationLayout.h"
#include "PodLib/SimulatorDirectory.h"
#include "common/MessageSink.h"
#include "common/ParallelInOrder.h"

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

// The generators and the files being made from them: the files go first, their threads
// reading the generators to the end.
struct IndexRebuild::Making {
  // Two at a time: making one holds its keys and their order, about twice the database's records.
  static constexpr std::size_t kMadeAtOnce = 2;

  Making(const IndexStep& step, const ZelDb& database, std::int32_t timeStamp)
      : generators(MakeGenerators(step, database)),
        files(step.files.size(), kMadeAtOnce, [this, &step, &database, timeStamp](std::size_t index) {
          const IndexFileDefinition& file = step.files[index];
          return database.MakeIndexFile(*generators.at(static_cast<std::size_t>(file.generator)), FilterField(file),
                                        file.filterMask, timeStamp);
        }) {}

  const std::vector<std::unique_ptr<IndexGen>> generators;
  ParallelInOrder<platform::PageVector<std::byte>> files;
};

IndexRebuild::IndexRebuild(const IndexStep& step, const ZelDb& database, std::int32_t timeStamp,
                           platform::Platform& os)
    : step_(step), os_(os) {
  // Every generator exists before the first file is written, so a template that lacks a field
  // leaves all of this database's index files as they were; the error waits for Write, which
  // raises it where making the generators there would have.
  try {
    making_ = std::make_unique<Making>(step, database, timeStamp);
  } catch (...) {
    notMade_ = std::current_exception();
  }
}

IndexRebuild::~IndexRebuild() = default;

void IndexRebuild::Write() {
  MessageSink::Instance().Print("%s", step_.progressLine);
  if (notMade_) std::rethrow_exception(notMade_);
  // Making a file only reads the database, so files made while the ones before them are written
  // are what making them then would give.
  for (std::size_t index = 0; index < step_.files.size(); ++index) {
    const std::string path = GetSimulatorDirectory() + InDatabaseFolder(step_.files[index].fileName);
    MessageSink::Instance().Print("Creating index file %s\n", path.c_str());
    WriteIndexFile(path, making_->files.Take(index), os_);
  }
}

std::unique_ptr<IndexRebuild> BeginIndexRebuild(const IndexStep& step, ZelDb& merged, std::int32_t timeStamp,
                                                platform::Platform& os) {
  // At the positions the write gives them, the files are what reading the file back would give.
  merged.KeepWrittenPositions();
  return std::make_unique<IndexRebuild>(step, merged, timeStamp, os);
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
