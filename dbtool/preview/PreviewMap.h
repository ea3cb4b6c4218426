#pragma once

#include <span>
#include <string>

#include "dbtool/preview/MergePreview.h"

// Returns an SVG document with one panel per previewed DEX file: the database's records before
// the file as faint half-degree cells on an equirectangular world, the file's additions,
// replacements and deletions on top in three colours and shapes, a title naming the file and
// its counts, and a legend. A panel says so instead when its database has no coordinate
// fields, when the file was not reached, and when the run stops at it. The previews must have
// been made with MapDetail::kMap.
std::string DrawPreviewMap(std::span<const DexPreview> previews);
