// kalvoreth-db verify: checks the archives, database files, templates and index files of an
// installation, as the merge and the simulator will read them.
#include <algorithm>
#include <string>
#include <vector>

#include "PodLib/PodList.h"
#include "common/ErrorCodes.h"
#include "common/FormatText.h"
#include "common/MessageSink.h"
#include "dbtool/Commands.h"
#include "dbtool/Installation.h"
#include "dbtool/checks/DatabaseCheck.h"
#include "dbtool/checks/Findings.h"
#include "dbtool/text/JsonWriter.h"
#include "dbtool/text/NumberText.h"

namespace {

bool Contains(const std::vector<const KnownDatabase*>& databases, const KnownDatabase& database) {
  return std::find(databases.begin(), databases.end(), &database) != databases.end();
}

std::string Counted(std::int64_t count, const char* singular, const char* plural) {
  return WithThousands(count) + " " + (count == 1 ? singular : plural);
}

void PrintText(const Findings& findings, std::size_t databases) {
  for (const Finding& problem : findings.Problems())
    MessageSink::Instance().Print("%s: %s\n", problem.file.c_str(), problem.message.c_str());
  for (const Finding& note : findings.Notes())
    MessageSink::Instance().Print("note: %s: %s\n", note.file.c_str(), note.message.c_str());
  MessageSink::Instance().Print(
      "Checked %s: %s, %s.\n", Counted(static_cast<std::int64_t>(databases), "database", "databases").c_str(),
      findings.ProblemCount() == 0 ? "no problems"
                                   : Counted(findings.ProblemCount(), "problem", "problems").c_str(),
      Counted(static_cast<std::int64_t>(findings.Notes().size()), "note", "notes").c_str());
}

void WriteFindings(JsonWriter& json, const std::vector<Finding>& findings) {
  json.BeginArray();
  for (const Finding& finding : findings) {
    json.BeginObject();
    json.Key("file");
    json.String(finding.file);
    json.Key("message");
    json.String(finding.message);
    json.EndObject();
  }
  json.EndArray();
}

void PrintJson(const Findings& findings) {
  JsonWriter json;
  json.BeginObject();
  json.Key("problems");
  WriteFindings(json, findings.Problems());
  json.Key("notes");
  WriteFindings(json, findings.Notes());
  json.EndObject();
  MessageSink::Instance().Print("%s", json.TakeText().c_str());
}

}  // namespace

int RunVerify(const CommandContext& context) {
  const std::vector<const KnownDatabase*>& chosen = context.arguments.Databases();
  const InstallationLock lock = FindInstallation(context);

  Findings findings;
  if (DatabaseFolderIsBlocked(context.os))
    findings.Problem("DATABASE", FormatText("is not a directory: every merge stops here (error 0x%X)",
                                            errors::kDatabaseNotDirectory));
  // Each archive on its own, in the merge's search order: a damaged one is a problem, and the
  // others are still searched as the merge would search them. Every merge opens all eight, so
  // one that cannot be opened is a problem whichever databases were asked about.
  std::vector<const KnownDatabase*> opened;
  CloseAllPods();
  for (const KnownDatabase& database : KnownDatabases()) {
    if (findings.Attempt(database.ArchivePath(), [&] { OpenArchiveOf(database, context.os); }))
      opened.push_back(&database);
  }
  for (const KnownDatabase* database : chosen)
    if (Contains(opened, *database)) CheckDatabase(*database, context.os, findings);
  CloseAllPods();

  if (context.arguments.Has("--json")) {
    PrintJson(findings);
  } else {
    PrintText(findings, chosen.size());
  }
  return findings.Problems().empty() ? kSuccessStatus : kProblemsStatus;
}
