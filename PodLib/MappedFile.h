#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/Platform.h"

// A whole file mapped read-only. Copies share the view through one share count; the last
// holder to close unmaps it. GetData() stays valid while any holder keeps the view.
// Single-threaded: copies of one view are not to be used from several threads.
class MappedFile {
 public:
  explicit MappedFile(platform::Platform& os = platform::Default());
  MappedFile(const MappedFile& other);
  MappedFile& operator=(const MappedFile& other);
  virtual ~MappedFile();

  // Maps `path`, closing whatever was held. Raises "Unable to open %s" or "Unable to map
  // file %s" with the system's code (an empty file cannot be mapped); stays closed then.
  int Open(const std::string& path);
  // Lets go of the view; harmless when closed. Never raises.
  void Close();

  const std::byte* GetData() const;
  std::uint32_t GetSize() const;
  std::int32_t GetTimeStamp() const;
  const std::string& GetName() const;  // the path as opened, upper case; "" while closed
  std::span<const std::byte> Bytes() const { return {GetData(), GetSize()}; }

 private:
  // Owns one mapping and unmaps it, through the backend that made it, when the last
  // MappedFile sharing it lets go.
  struct View {
    explicit View(platform::Platform& owner) : os(&owner) {}
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    platform::Platform* os;
    platform::FileView view;  // bytes == nullptr until mapped
  };

  platform::Platform* os_;      // the backend for the next Open; never null
  std::string name_;            // upper case; "" while closed
  std::shared_ptr<View> view_;  // null while closed; use_count() is the share count
  std::uint32_t size_ = 0;      // low 32 bits of the file's size; 0 while closed
  std::int32_t timeStamp_ = 0;  // local seconds since 1970; 0 while closed
};
