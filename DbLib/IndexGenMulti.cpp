/*
 * Joins two field texts into one key, using the width summed at construction as the upper limit on
 * its length.
 */
#include "DbLib/IndexGenMulti.h"

#include <algorithm>
#include <limits>

#include "common/Raise.h"

namespace {

std::int32_t JoinedWidth(std::int32_t firstWidth, std::int32_t secondWidth) {
  // Added in 64 bits so that the check sees the true sum: 2147483647 + 1 arrives as 2147483648
  // instead of overflowing.
  const std::int64_t width = std::int64_t{firstWidth} + secondWidth;
  if (width > std::numeric_limits<std::int32_t>::max()) RAISE(errors::kInvalidFile, "Invalid file");
  return static_cast<std::int32_t>(width);
}

}  // namespace

IndexGenMulti::IndexGenMulti(const ZelDb& database, const std::string& firstField, const std::string& secondField)
    : IndexGen(firstField, JoinedWidth(database.GetTemplate().GetField(firstField).width,
                                       database.GetTemplate().GetField(secondField).width)),
      firstField_(database.GetTemplate(), firstField),
      secondField_(database.GetTemplate(), secondField),
      firstWidth_(database.GetTemplate().GetField(firstField).width),
      secondWidth_(database.GetTemplate().GetField(secondField).width) {}

std::string IndexGenMulti::KeyFor(const ZelDbRecord& record) const {
  const ZelDbTemplate& layout = record.Template();
  const std::string second = record.GetFieldText(secondField_.IndexIn(layout));
  std::string key = record.GetFieldText(firstField_.IndexIn(layout)) + second;
  // The smaller length makes this a cut only, since resize would otherwise pad a short key with
  // zero characters. With widths 4 and 2, "AB" and "C" stay "ABC", the same key that "A" and "BC"
  // give.
  key.resize(std::min(key.size(), static_cast<std::size_t>(GetWidth())));
  return key;
}
