#pragma once

// Writes the banner (name and version, a notice line, an empty line) to standard error.
void PrintBanner();
// Writes the usage text to standard error, one write per line.
void PrintUsage();
