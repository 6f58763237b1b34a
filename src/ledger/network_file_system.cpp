#include "ledger/network_file_system.h"

#include <sys/vfs.h>

#include <array>
#include <cstdint>

namespace {

struct NetworkFileSystem {
    std::uint32_t magic;
    const char* name;
};

// The magic numbers of linux/magic.h and the kernel's smb and cifs clients.
constexpr std::array<NetworkFileSystem, 4> kNetworkFileSystems{{
    {0x6969, "NFS"},
    {0xFF534D42, "CIFS"},
    {0xFE534D42, "SMB2"},
    {0x517B, "SMB"},
}};

}  // namespace

std::string networkFileSystemName(long fsType) {
    // f_type is signed on some ABIs: CIFS's magic then comes as a negative number.
    const auto magic = static_cast<std::uint32_t>(static_cast<unsigned long>(fsType) & 0xFFFFFFFFUL);
    for (const NetworkFileSystem& fs : kNetworkFileSystems) {
        if (fs.magic == magic) return fs.name;
    }
    return {};
}

std::string networkFileSystemOf(const std::string& folder) {
    struct statfs st {};
    if (statfs(folder.c_str(), &st) != 0) return {};
    return networkFileSystemName(static_cast<long>(st.f_type));
}
