#include "MergeLib/IndexRebuild.h"

#include <memory>
#include <optional>
#include <string>

#include "DbLib/IndexGenAica.h"
#include "DbLib/IndexGenField.h"
#include "DbLib/IndexGenLatLon.h"
#include "DbLib/IndexGenMulti.h"
#include "DbLib/ZelDb.h"
#include "PodLib/PodList.h"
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
  return nullptr;
}

}  // namespace

void RebuildIndex(const IndexStep& step, platform::Platform& os) {
  MessageSink::Instance().Print("%s", step.progressLine);
  ZelDb database(os);
  {
    FileImage image(os);
    FindFile(step.database, image, FileSource::kLooseOrArchive, os);
    database.Open(image);
  }
  // Every generator exists before the first file is written, so a template that lacks a field
  // leaves all of this database's index files as they were.
  std::vector<std::unique_ptr<IndexGen>> generators;
  for (const GeneratorDefinition& definition : step.generators)
    generators.push_back(MakeGenerator(definition, database));
  for (const IndexFileDefinition& file : step.files) {
    const std::optional<std::string> filterField =
        file.filterField != nullptr ? std::optional<std::string>(file.filterField) : std::nullopt;
    database.CreateIndex(file.fileName, *generators.at(static_cast<std::size_t>(file.generator)), filterField,
                         file.filterMask);
  }
}
