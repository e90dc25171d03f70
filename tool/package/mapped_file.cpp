// Read-only mappings of whole files.
#include "tool/package/mapped_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tool/hostos/file.h"
#include "tool/hostos/file_names.h"

namespace veltrane {
namespace {

// Reads up to `size` bytes from the start of `file`; a file that turns out
// shorter is taken as it is. Read in pieces, so that a file system that
// stages what it reads (the browser's) never holds a whole large file twice.
Status ReadWhole(const File& file, size_t size, std::vector<uint8_t>& bytes) {
    constexpr size_t Piece = size_t{8} << 20;
    bytes.resize(size);
    size_t done = 0;
    while (done < size) {
        auto n = file.ReadAt(done, bytes.data() + done, std::min(size - done, Piece));
        if (!n)
            return Fail(n.error);
        if (*n == 0)
            break;
        done += *n;
    }
    bytes.resize(done);
    return Status::Ok();
}

}  // namespace

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(other.data_),
      size_(other.size_),
      mapping_(std::move(other.mapping_)),
      guard_(std::move(other.guard_)),
      copy_(std::move(other.copy_)),
      id_(other.id_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        guard_.Release();
        data_ = other.data_;
        size_ = other.size_;
        mapping_ = std::move(other.mapping_);
        guard_ = std::move(other.guard_);
        copy_ = std::move(other.copy_);
        id_ = other.id_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

MappedFile::~MappedFile() {
    // Unguarded before the mapping member goes.
    guard_.Release();
}

namespace {

struct OpenedFile {
    File file;
    uint64_t size = 0;
};

// `path` opened for reading, a regular file the format can address.
Result<OpenedFile> OpenMappable(const std::filesystem::path& path, const std::string& name) {
    auto file = File::OpenForReading(path);
    if (!file && file.KindAs<OpenFault>() == OpenFault::NotRegular)
        return Fail(name + ": not a regular file (" + file.error + ")");
    if (!file)
        return Fail(name + ": cannot open: " + file.error);
    auto size = file->Size();
    if (!size)
        return Fail(name + ": cannot read: " + size.error);
    if (*size > UINT32_MAX)
        return Fail(name + ": larger than 4 GiB, more than the format can address");
    return Result<OpenedFile>::Ok(OpenedFile{std::move(*file), *size});
}

}  // namespace

Result<uint32_t> MappedFile::SizeOf(const std::filesystem::path& path) {
    auto opened = OpenMappable(path, Utf8Path(path));
    if (!opened)
        return Fail(opened.error);
    return Result<uint32_t>::Ok(static_cast<uint32_t>(opened->size));
}

Result<MappedFile> MappedFile::Open(const std::filesystem::path& path) {
    std::string name = Utf8Path(path);
    auto opened = OpenMappable(path, name);
    if (!opened)
        return Fail(opened.error);
    const File& file = opened->file;
    MappedFile mapped;
    if (auto id = file.Id())
        mapped.id_ = *id;
    mapped.size_ = static_cast<size_t>(opened->size);
    if (mapped.size_ != 0) {
        auto mapping = FileMapping::Map(file, mapped.size_);
        if (mapping && mapped.guard_.Guard(mapping->Data(), mapped.size_)) {
            mapped.data_ = mapping->Data();
            mapped.mapping_ = std::move(*mapping);
        } else {
            // A file system that cannot map files (the Studio's files in a
            // browser worker are read from the browser's own storage), or too
            // many files at once to guard one more: read this one.
            if (mapping)
                *mapping = FileMapping();
            Status read = ReadWhole(file, mapped.size_, mapped.copy_);
            if (!read)
                return Fail(name + ": cannot read: " + read.error);
            mapped.size_ = mapped.copy_.size();
            mapped.data_ = mapped.copy_.data();
        }
    }
    return Result<MappedFile>::Ok(std::move(mapped));
}

MappedFile MappedFile::View(std::span<const uint8_t> bytes) {
    MappedFile file;
    file.data_ = bytes.data();
    file.size_ = std::min<size_t>(bytes.size(), UINT32_MAX);
    return file;
}

FileReader MappedFile::Reader() const {
    return FileReader{&MappedFile::ReadAt, Size(), const_cast<MappedFile*>(this)};
}

int32_t MappedFile::ReadAt(void* context, uint32_t offset, void* buffer, uint32_t count) {
    const auto* self = static_cast<const MappedFile*>(context);
    if (offset > self->size_)
        return -1;
    size_t n = std::min<size_t>(count, self->size_ - offset);
    // The payload core reads small records; no request comes near 2^31.
    std::memcpy(buffer, self->data_ + offset, n);
    return static_cast<int32_t>(n);
}

}  // namespace veltrane
