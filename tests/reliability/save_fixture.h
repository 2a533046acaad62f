#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/child_message.h"
#include "support/scratch_dir.h"
#include "terrain/io/exchange_format.h"
#include "terrain/io/heightmap_file.h"

// One way the terrain is written to a file and read back.
struct writer {
    const char *name;
    const char *file;
    // What a failure message begins with, before the path.
    const char *failure;
    std::function<bool(const terrainutil::heightfield &, const std::string &, std::string &)> save;
    std::function<bool(terrainutil::heightfield &, const std::string &, std::string &)> open;
};

inline void PrintTo(const writer &w, std::ostream *os)
{
    *os << w.name;
}

inline bool export_terrain(const terrainutil::heightfield &hf, const std::string &path, std::string &error)
{
    terrainutil::export_range range;
    return terrainutil::export_heightmap(hf, path, range, error);
}

// The heightmap file and each exchange format.
inline const std::vector<writer> &writers()
{
    static const std::vector<writer> all{
        {"heightmap", "terrain.hm", "cannot write ", terrainutil::save_heightmap, terrainutil::open_heightmap},
        {"png", "terrain.png", "cannot export ", export_terrain, terrainutil::import_heightmap},
        {"pgm", "terrain.pgm", "cannot export ", export_terrain, terrainutil::import_heightmap},
        {"r16", "terrain.r16", "cannot export ", export_terrain, terrainutil::import_heightmap},
        {"r32", "terrain.r32", "cannot export ", export_terrain, terrainutil::import_heightmap},
        {"exr", "terrain.exr", "cannot export ", export_terrain, terrainutil::import_heightmap},
        {"tif", "terrain.tif", "cannot export ", export_terrain, terrainutil::import_heightmap},
    };
    return all;
}

inline std::string writer_name(const ::testing::TestParamInfo<writer> &info)
{
    return info.param.name;
}

// A scratch folder of its own for each test, removed afterwards whatever
// permissions the test left on it.
class save_test : public ::testing::Test
{
  protected:
    std::string path(const std::string &name) const { return scratch_.at(name).string(); }

    // The names in the folder, sorted.
    std::vector<std::string> entries() const { return scratch_.entries(); }

    // In one read: terrains of megabytes are read many times, also in debug builds.
    static std::string read_bytes(const std::string &p)
    {
        std::ifstream in(p, std::ios::binary | std::ios::ate);
        std::string bytes(in ? std::size_t(in.tellg()) : 0, '\0');
        in.seekg(0);
        in.read(bytes.data(), std::streamsize(bytes.size()));
        return bytes;
    }

    scratch_dir scratch_{"vellacor-reliability-"};
    const std::filesystem::path &dir = scratch_.path();
};

// While one lives, a file may grow to `bytes` at most, and a write past that
// fails with EFBIG as on a full disk, for any user.
class file_size_limit
{
  public:
    explicit file_size_limit(rlim_t bytes)
    {
        saved_valid_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        in_force_ = saved_valid_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    file_size_limit(const file_size_limit &) = delete;
    file_size_limit &operator=(const file_size_limit &) = delete;
    ~file_size_limit()
    {
        if (saved_valid_)
            ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

    bool in_force() const { return in_force_; }

  private:
    rlimit saved_ = {};
    bool saved_valid_ = false;
    bool in_force_ = false;
    void (*previous_)(int) = nullptr;
};

// The unprivileged user and group of Debian, for checks that permissions
// would not bind the superuser.
inline constexpr uid_t nobody = 65534;
inline constexpr gid_t nogroup = 65534;

// Run by a user the folder's permissions bind: as the superuser, in a child
// that gives up its privileges first. Returns the save's message.
inline std::string save_as_unprivileged_user(const writer &w, const terrainutil::heightfield &hf, const std::string &p)
{
    return message_from_child([&]() -> std::optional<std::string> {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0))
            return std::nullopt;
        std::string error;
        return w.save(hf, p, error) ? "saved" : error;
    });
}
