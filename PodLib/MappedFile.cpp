#include "PodLib/MappedFile.h"

#include <utility>

#include "common/Raise.h"

MappedFile::View::~View() {
  if (view.bytes != nullptr) os->Unmap(view);
}

MappedFile::MappedFile(platform::Platform& os) : os_(&os) {}

MappedFile::MappedFile(const MappedFile& other)
    : os_(other.os_),
      name_(other.name_),
      view_(other.view_),
      size_(other.size_),
      timeStamp_(other.timeStamp_) {}

MappedFile& MappedFile::operator=(const MappedFile& other) {
  if (this == &other) return *this;
  Close();
  os_ = other.os_;
  name_ = other.name_;
  view_ = other.view_;
  size_ = other.size_;
  timeStamp_ = other.timeStamp_;
  return *this;
}

MappedFile::~MappedFile() { Close(); }

int MappedFile::Open(const std::string& path) {
  Close();
  // The owner exists before the mapping does, so that nothing can raise between mapping and
  // taking ownership of it.
  auto view = std::make_shared<View>(*os_);
  std::string name = os_->ToUpper(path);
  if (const platform::Status status = os_->MapReadOnly(path, view->view); status != platform::kOk) {
    view->view = {};  // whatever a failed call left there is not ours to unmap
    if (status == platform::kErrorFileInvalid) RAISE(status, "Unable to map file %s", path.c_str());
    RAISE(status, "Unable to open %s", path.c_str());
  }
  name_ = std::move(name);
  size_ = static_cast<std::uint32_t>(view->view.size);
  timeStamp_ = view->view.lastWriteTime;
  view_ = std::move(view);
  return 0;
}

void MappedFile::Close() {
  // Dropping this holder's share unmaps the view when it was the last one.
  view_.reset();
  name_.clear();
  size_ = 0;
  timeStamp_ = 0;
}

const std::byte* MappedFile::GetData() const { return view_ ? view_->view.bytes : nullptr; }

std::uint32_t MappedFile::GetSize() const { return size_; }

std::int32_t MappedFile::GetTimeStamp() const { return timeStamp_; }

const std::string& MappedFile::GetName() const { return name_; }
