#include "dbtool/preview/PreviewMap.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>

#include "common/FileName.h"
#include "common/FormatText.h"

namespace {

// The page: panels stacked from the top, each a title line, a legend line and the map.
constexpr int kMargin = 10;
constexpr double kPixelsPerCell = 1.5;  // a half-degree cell; the world is 1080 by 540 pixels
constexpr int kMapWidth = static_cast<int>(PositionGrid::kColumns * kPixelsPerCell);
constexpr int kMapHeight = static_cast<int>(PositionGrid::kRows * kPixelsPerCell);
constexpr int kMapTop = 52;        // below the title and legend
constexpr int kErrorHeight = 30;   // the error line, when there is one, goes above the map
constexpr int kNoticeHeight = 48;  // what a panel without a map shows instead
constexpr int kPanelGap = 18;
constexpr int kPageWidth = kMapWidth + 2 * kMargin;

// Colours that stay apart for the common kinds of colour blindness; shapes tell them apart too.
constexpr const char* kAddedColour = "#009e73";
constexpr const char* kReplacedColour = "#0072b2";
constexpr const char* kDeletedColour = "#d55e00";
constexpr const char* kExistingColour = "#3d4650";

// The existing records' shades: a cell with at least kThreshold[i] records gets kOpacity[i].
constexpr int kShadeThresholds[] = {1, 2, 5, 20};
constexpr const char* kShadeOpacities[] = {"0.25", "0.4", "0.55", "0.75"};

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
    i += length;
  }
  return true;
}

// Returns `text` fit for SVG character data: XML's specials escaped, and bytes read as Latin-1
// unless the whole is UTF-8 already (file names usually are; the simulator's files are not).
std::string XmlText(std::string_view text) {
  const bool utf8 = IsUtf8(text);
  std::string escaped;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '<') {
      escaped += "&lt;";
    } else if (c == '>') {
      escaped += "&gt;";
    } else if (c == '&') {
      escaped += "&amp;";
    } else if (c == '"') {
      escaped += "&quot;";
    } else if (byte < 0x20 || byte == 0x7F) {
      escaped += '?';  // XML 1.0 has no way to hold control characters
    } else if (!utf8 && byte >= 0x80) {
      escaped += "&#" + std::to_string(byte) + ";";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// Appends printf-style formatted text to `out`. Used instead of chains of string +, which
// also keep GCC's overlap warnings quiet.
PRINTF_STYLE(2, 3) void AppendFormat(std::string& out, const char* format, ...) {
  char buffer[512];
  std::va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  out.append(buffer, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof buffer) - 1)));
}

double MapX(const GeoPoint& point) { return (point.longitude + 180.0) / PositionGrid::kCellDegrees; }
double MapY(const GeoPoint& point) { return (90.0 - point.latitude) / PositionGrid::kCellDegrees; }

// The shade of a cell holding `count` records, -1 for none.
int ShadeOf(std::uint32_t count) {
  int shade = -1;
  for (int i = 0; i < 4; ++i)
    if (count >= static_cast<std::uint32_t>(kShadeThresholds[i])) shade = i;
  return shade;
}

// Returns the existing records as one path per shade: each run of cells of that shade in a
// row is one horizontal stroke a cell thick, reached by a relative move from the run before,
// so that a world of records costs a few hundred kilobytes.
std::string ExistingCells(const PositionGrid& grid) {
  std::string paths[4];
  for (int row = 0; row < PositionGrid::kRows; ++row) {
    int rowEnd[4] = {-1, -1, -1, -1};  // where each shade's last run in this row ended
    for (int column = 0; column < PositionGrid::kColumns;) {
      const int shade = ShadeOf(grid.Count(column, row));
      int end = column + 1;
      while (end < PositionGrid::kColumns && ShadeOf(grid.Count(end, row)) == shade) ++end;
      if (shade >= 0) {
        if (rowEnd[shade] < 0) {
          AppendFormat(paths[shade], "M%d %d.5h%d", column, row, end - column);
        } else {
          AppendFormat(paths[shade], "m%d 0h%d", column - rowEnd[shade], end - column);
        }
        rowEnd[shade] = end;
      }
      column = end;
    }
  }
  std::string svg;
  AppendFormat(svg, "<g fill=\"none\" stroke=\"%s\" stroke-width=\"1\">", kExistingColour);
  for (int shade = 0; shade < 4; ++shade) {
    if (paths[shade].empty()) continue;
    AppendFormat(svg, "<path stroke-opacity=\"%s\" d=\"", kShadeOpacities[shade]);
    svg += paths[shade];
    svg += "\"/>";
  }
  svg += "</g>";
  return svg;
}

// The graticule every 30 degrees, the equator and prime meridian a little stronger.
std::string Graticule() {
  std::string lines;
  for (int longitude = -150; longitude <= 150; longitude += 30)
    AppendFormat(lines, "M%d 0v360", (longitude + 180) * 2);
  for (int latitude = -60; latitude <= 60; latitude += 30)
    AppendFormat(lines, "M0 %dh720", (90 - latitude) * 2);
  std::string svg = "<path stroke=\"#c3ced9\" stroke-width=\"0.5\" fill=\"none\" d=\"";
  svg += lines;
  svg += "\"/><path d=\"M0 180h720M360 0v360\" stroke=\"#9fb0c0\" stroke-width=\"0.7\" fill=\"none\"/>";
  return svg;
}

// The marks of one kind of change as one path: round dots, squares, or crosses.
struct MarkStyle {
  MergeChange change;
  const char* colour;
  const char* cap;  // "round" dots, "square" squares; crosses are drawn as strokes
  double width;     // in map units
};
constexpr MarkStyle kMarkStyles[] = {
    {MergeChange::kAdded, kAddedColour, "round", 3.6},
    {MergeChange::kReplaced, kReplacedColour, "square", 3.0},
    {MergeChange::kDeleted, kDeletedColour, "butt", 1.0},
};

// Returns how large a panel's marks are drawn, 1 for full size: a file of thousands of changes
// gets small marks, which stay apart where the changes do and grow when the map is zoomed.
double MarkScale(const DexPreview& preview) {
  constexpr double kRoomyChanges = 1000;  // up to this many, marks have their full size
  const auto placed =
      std::count_if(preview.changes.begin(), preview.changes.end(),
                    [](const PreviewedChange& change) { return change.position.has_value(); });
  return std::clamp(std::sqrt(kRoomyChanges / static_cast<double>(std::max<std::ptrdiff_t>(placed, 1))), 0.3,
                    1.0);
}

std::string MarkPath(const DexPreview& preview, const MarkStyle& style, double scale) {
  const double arm = 3.2 * scale;  // a cross's width and height
  std::string path;
  for (const PreviewedChange& change : preview.changes) {
    if (change.change != style.change || !change.position) continue;
    const double x = MapX(*change.position);
    const double y = MapY(*change.position);
    if (style.change == MergeChange::kDeleted) {
      AppendFormat(path, "M%.1f %.1fl%.2f %.2fm0-%.2fl-%.2f %.2f", x - arm / 2, y - arm / 2, arm, arm, arm,
                   arm, arm);
    } else {
      AppendFormat(path, "M%.1f %.1fh0", x, y);
    }
  }
  return path;
}

class MapWriter {
 public:
  std::string Draw(std::span<const DexPreview> previews) {
    std::string body;
    int top = kMargin;
    for (const DexPreview& preview : previews) top += Panel(body, preview, top) + kPanelGap;
    const int height = top + kMargin;
    std::string svg;
    AppendFormat(
        svg,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
        "font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n"
        "<title>kalvoreth-db preview</title>\n<rect width=\"100%%\" height=\"100%%\" fill=\"#ffffff\"/>\n",
        kPageWidth, height, kPageWidth, height);
    svg += "<defs>\n";
    svg += defs_;
    svg += "</defs>\n";
    svg += body;
    svg += "</svg>\n";
    return svg;
  }

 private:
  // Draws the panel of `preview` with its top at `top`; returns its height.
  int Panel(std::string& svg, const DexPreview& preview, int top) {
    AppendFormat(svg, "<g transform=\"translate(%d %d)\">\n", kMargin, top);
    svg += "<text x=\"0\" y=\"18\" font-size=\"16\" font-weight=\"bold\">";
    svg += Title(preview);
    svg += "</text>\n";
    Legend(svg, preview);
    int mapTop = kMapTop;
    if (preview.error) {
      ErrorLine(svg, *preview.error, mapTop);
      mapTop += kErrorHeight;
    }
    const bool drawsMap = preview.hasPositions && preview.existing;
    const int height = drawsMap ? kMapHeight : kNoticeHeight;
    AppendFormat(svg,
                 "<svg x=\"0\" y=\"%d\" width=\"%d\" height=\"%d\" viewBox=\"0 0 720 %d\">"
                 "<rect width=\"720\" height=\"%d\" fill=\"#eef3f8\" stroke=\"#9fb0c0\" stroke-width=\"1\"/>",
                 mapTop, kMapWidth, height, drawsMap ? PositionGrid::kRows : kNoticeHeight * 2 / 3,
                 drawsMap ? PositionGrid::kRows : kNoticeHeight * 2 / 3);
    if (drawsMap) {
      svg += Graticule();
      AppendFormat(svg, "<use href=\"#%s\"/>", ExistingId(*preview.existing).c_str());
      const double scale = MarkScale(preview);
      for (const MarkStyle& style : kMarkStyles) Marks(svg, preview, style, scale);
    } else {
      AppendFormat(svg, "<text x=\"360\" y=\"%d\" font-size=\"10\" text-anchor=\"middle\" fill=\"#333\">",
                   kNoticeHeight / 3 + 3);
      svg += XmlText(MapNotice(preview));
      svg += "</text>";
    }
    svg += "</svg>\n</g>\n";
    return mapTop + height;
  }

  // Returns the title as SVG character data; its names are escaped one by one, since a file
  // name and a database name may come in different encodings.
  static std::string Title(const DexPreview& preview) {
    std::string title = XmlText(BaseName(preview.dex));
    if (!preview.reached) return title + ": not reached";
    if (preview.database.empty()) return title;
    title += " \xE2\x86\x92 ";
    title += XmlText(preview.database);
    AppendFormat(title, ": %i to add, %i to replace, %i to delete, %i already deleted",
                 preview.Count(MergeChange::kAdded), preview.Count(MergeChange::kReplaced),
                 preview.Count(MergeChange::kDeleted), preview.Count(MergeChange::kAlreadyDeleted));
    return title;
  }

  static void Legend(std::string& svg, const DexPreview& preview) {
    std::string items;
    int x = 0;
    // `symbol` is drawn around (0, 0), its text to the right; `width` is the item's room.
    const auto item = [&](const std::string& symbol, const std::string& text, int width) {
      AppendFormat(items, "<g transform=\"translate(%d 40)\">", x);
      items += symbol;
      AppendFormat(items, "<text x=\"%d\" y=\"4\">", symbol.empty() ? 0 : 10);
      items += XmlText(text);
      items += "</text></g>";
      x += width;
    };
    if (preview.hasPositions && preview.existing) {
      std::string symbol;
      AppendFormat(symbol, "<circle r=\"4.5\" fill=\"%s\"/>", kAddedColour);
      item(symbol, "to add", 70);
      symbol.clear();
      AppendFormat(symbol, "<rect x=\"-4\" y=\"-4\" width=\"8\" height=\"8\" fill=\"%s\"/>", kReplacedColour);
      item(symbol, "to replace", 90);
      symbol.clear();
      AppendFormat(symbol, "<path d=\"M-4-4l8 8m0-8l-8 8\" stroke=\"%s\" stroke-width=\"2\"/>",
                   kDeletedColour);
      item(symbol, "to delete", 85);
      symbol.clear();
      AppendFormat(symbol,
                   "<rect x=\"-4\" y=\"-4\" width=\"8\" height=\"8\" fill=\"%s\" fill-opacity=\"0.4\"/>",
                   kExistingColour);
      std::string existing;
      AppendFormat(existing, "%lld records before this file (darker: more per half degree)",
                   static_cast<long long>(preview.existing->Total()));
      item(symbol, existing, 380);
      if (const int unplaced = Unplaced(preview); unplaced > 0)
        item("", std::to_string(unplaced) + " changes without a position are not drawn", 300);
    }
    if (preview.recordSize) {
      std::string text;
      AppendFormat(text, "-S: record size %d \xE2\x86\x92 %d bytes", preview.recordSize->from,
                   preview.recordSize->to);
      item("", text, 200);
    }
    if (!preview.runwayKeys.empty())
      item("", "-R: " + std::to_string(preview.runwayKeys.size()) + " runway keys change", 200);
    if (items.empty()) return;
    svg += "<g font-size=\"12\" fill=\"#222\">";
    svg += items;
    svg += "</g>\n";
  }

  static int Unplaced(const DexPreview& preview) {
    int count = 0;
    for (const PreviewedChange& change : preview.changes)
      count += change.change != MergeChange::kAlreadyDeleted && !change.position ? 1 : 0;
    return count;
  }

  static std::string MapNotice(const DexPreview& preview) {
    if (!preview.reached) return "Not reached: the run stops at an earlier DEX file.";
    if (preview.database.empty() || !preview.existing)
      return "The run stops before this DEX file reaches its database.";
    return preview.database + " has no coordinate fields: its records cannot be placed on the map.";
  }

  static void ErrorLine(std::string& svg, const LocatedException& error, int top) {
    std::string message = error.Message();
    while (!message.empty() && message.back() == '\n') message.pop_back();
    AppendFormat(
        svg,
        "<rect x=\"0\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#fff4f0\" stroke=\"#c0392b\"/>"
        "<text x=\"8\" y=\"%d\" font-size=\"13\" fill=\"#a02010\">The run stops here with error 0x%x: ",
        top, kMapWidth, kErrorHeight - 6, top + 17, static_cast<unsigned>(error.Code()));
    svg += XmlText(message);
    svg += "</text>\n";
  }

  // The marks of one kind, on a white halo so they stand out on dense cells.
  void Marks(std::string& svg, const DexPreview& preview, const MarkStyle& style, double scale) {
    const std::string path = MarkPath(preview, style, scale);
    if (path.empty()) return;
    const int id = nextId_++;
    AppendFormat(defs_, "<path id=\"m%d\" d=\"", id);
    defs_ += path;
    defs_ += "\"/>\n";
    // A cross is lines, not a filled shape: thinning it as much as the dots would lose it.
    const double width =
        style.change == MergeChange::kDeleted ? std::max(0.6, style.width * scale) : style.width * scale;
    for (const bool halo : {true, false})
      AppendFormat(
          svg, "<use href=\"#m%d\" fill=\"none\" stroke-linecap=\"%s\" stroke=\"%s\" stroke-width=\"%.2f\"/>",
          id, style.cap, halo ? "#ffffff" : style.colour, halo ? width + 1.2 * scale : width);
  }

  // Returns the id of the drawing of `grid` in the defs; panels whose drawings agree share one.
  std::string ExistingId(const PositionGrid& grid) {
    std::string id;
    AppendFormat(id, "e%d", nextId_);
    const auto [found, added] = existingIds_.try_emplace(ExistingCells(grid), id);
    if (added) {
      ++nextId_;
      AppendFormat(defs_, "<g id=\"%s\">", id.c_str());
      defs_ += found->first;
      defs_ += "</g>\n";
    }
    return found->second;
  }

  std::string defs_;
  std::map<std::string, std::string> existingIds_;  // drawing -> id
  int nextId_ = 0;
};

}  // namespace

std::string DrawPreviewMap(std::span<const DexPreview> previews) { return MapWriter().Draw(previews); }
