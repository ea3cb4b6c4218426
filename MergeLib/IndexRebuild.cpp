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
  return nullptr;
}

std::vector<std::unique_ptr<IndexGen>> MakeGenerators(const IndexStep& step, const ZelDb& database) {
  std::vector<std::unique_ptr<IndexGen>> generators;
  for (const GeneratorDefinition& definition : step.generators)
    generators.push_back(MakeGenerator(definition, database));
  return generators;
}

std::optional<std::string> FilterField(const IndexFileDefinition& file) {
  return file.filterField != nullptr ? std::optional<std::string>(file.filterField) : std::nullopt;
}

}  // namespace

void RebuildIndex(const IndexStep& step, const ZelDb& database, platform::Platform& os) {
  MessageSink::Instance().Print("%s", step.progressLine);
  // Every generator exists before the first file is written, so a template that lacks a field
  // leaves all of this database's index files as they were.
  const std::vector<std::unique_ptr<IndexGen>> generators = MakeGenerators(step, database);
  const auto timeStamp = static_cast<std::int32_t>(os.NowUtc());
  // The files are made on threads of their own while the ones before them are written. Making a
  // file only reads the database, so the files, lines and errors are those of making and writing
  // them one after another; one time stamp serves them all. Two at a time: making one holds its
  // keys and their order, about twice the database's records.
  constexpr std::size_t kMadeAtOnce = 2;
  ParallelInOrder<platform::PageVector<std::byte>> files(
      step.files.size(), kMadeAtOnce, [&](std::size_t index) {
        const IndexFileDefinition& file = step.files[index];
        return database.MakeIndexFile(*generators.at(static_cast<std::size_t>(file.generator)), FilterField(file),
                                      file.filterMask, timeStamp);
      });
  for (std::size_t index = 0; index < step.files.size(); ++index) {
    const std::string path = GetSimulatorDirectory() + InDatabaseFolder(step.files[index].fileName);
    MessageSink::Instance().Print("Creating index file %s\n", path.c_str());
    WriteIndexFile(path, files.Take(index), os);
  }
}

void ForEachIndexFile(const IndexStep& step, const ZelDb& database, std::int32_t timeStamp,
                      const std::function<void(IndexFileImage& file)>& take) {
  const std::vector<std::unique_ptr<IndexGen>> generators = MakeGenerators(step, database);
  for (const IndexFileDefinition& file : step.files) {
    IndexFileImage image{file.fileName,
                         database.MakeIndexFile(*generators.at(static_cast<std::size_t>(file.generator)),
                                                FilterField(file), file.filterMask, timeStamp)};
    take(image);
  }
}

std::vector<IndexFileImage> MakeIndexFiles(const IndexStep& step, const ZelDb& database,
                                           std::int32_t timeStamp) {
  std::vector<IndexFileImage> images;
  ForEachIndexFile(step, database, timeStamp, [&images](IndexFileImage& file) { images.push_back(std::move(file)); });
  return images;
}
