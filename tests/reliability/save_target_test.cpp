#include <csignal>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/atomic_write.h"
#include "reference/random_terrain.h"
#include "save_fixture.h"

namespace
{

namespace fs = std::filesystem;

struct stat stat_of(const std::string &p)
{
    struct stat st = {};
    ::lstat(p.c_str(), &st);
    return st;
}

// What a save of the file does at a path where something else may stand.
class SaveTarget : public save_test, public ::testing::WithParamInterface<writer>
{
  protected:
    void SetUp() override
    {
        save_test::SetUp();
        // The bytes a good save writes, for the names below to be compared with.
        const std::string probe = path(std::string("probe-") + GetParam().file);
        std::string error;
        ASSERT_TRUE(GetParam().save(terrain, probe, error)) << error;
        expected = read_bytes(probe);
        fs::remove(probe);
    }

    // The save's message, or empty when it saved.
    std::string save(const std::string &p) const
    {
        std::string error;
        return GetParam().save(terrain, p, error) ? std::string() : error;
    }

    std::string refusal(const std::string &p, const std::string &reason) const
    {
        return GetParam().failure + p + ": " + reason;
    }

    // A file of someone else's holding "old".
    void old_file(const std::string &p, fs::perms mode) const
    {
        std::ofstream(p, std::ios::binary) << "old";
        fs::permissions(p, mode);
    }

    // The names in a folder of the scratch folder, sorted.
    std::vector<std::string> entries_of(const std::string &folder) const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir / folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    const std::string name = GetParam().file;
    const terrainutil::heightfield terrain = reference::random_terrain(16, 16, 4);
    std::string expected;
};

bool make_socket(const std::string &p)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (fd < 0 || p.size() >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, p.c_str());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// A FIFO, a socket and, where the superuser may make one, a copy of the null
// device: each is refused and stays, with nothing left beside it.
TEST_P(SaveTarget, SpecialFilesAreNeverReplaced)
{
    struct special {
        const char *kind;
        std::function<bool(const std::string &)> make;
        mode_t type;
    };
    const special specials[] = {
        {"fifo", [](const std::string &p) { return ::mkfifo(p.c_str(), 0644) == 0; }, S_IFIFO},
        {"socket", make_socket, S_IFSOCK},
        {"device", [](const std::string &p) { return ::mknod(p.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; },
         S_IFCHR},
    };
    for (const special &s : specials) {
        SCOPED_TRACE(s.kind);
        const std::string p = path(std::string(s.kind) + "." + name);
        // Only a privileged user may make a device.
        if (!s.make(p))
            continue;
        EXPECT_EQ(save(p), refusal(p, "not a regular file"));
        EXPECT_EQ(stat_of(p).st_mode & S_IFMT, s.type);
        // A link that leads to one is refused the same way.
        const std::string link = path(std::string("link-to-") + s.kind + "." + name);
        fs::create_symlink(p, link);
        EXPECT_EQ(save(link), refusal(link, "not a regular file"));
        EXPECT_EQ(stat_of(p).st_mode & S_IFMT, s.type);
        EXPECT_TRUE(fs::is_symlink(link));
        fs::remove(link);
        EXPECT_EQ(entries(), std::vector<std::string>{std::string(s.kind) + "." + name});
        fs::remove(p);
    }
}

// The file the links lead to gets the terrain; every link stays as it was.
TEST_P(SaveTarget, LinksAreWrittenThrough)
{
    fs::create_directory(dir / "maps");
    fs::create_directory(dir / "links");
    struct link_case {
        const char *kind;
        // The links, last one first: each leads to the one before, the first to the file.
        std::vector<std::pair<std::string, std::string>> links;
        bool file_exists;
    };
    const std::string file = path("maps/" + name);
    const link_case cases[] = {
        {"absolute", {{"links/a." + name, file}}, true},
        {"relative from another folder", {{"links/r." + name, "../maps/" + name}}, true},
        {"chain of two", {{"links/c1." + name, file}, {"links/c2." + name, "c1." + name}}, true},
        {"dangling", {{"links/d." + name, "../maps/" + name}}, false},
    };
    for (const link_case &c : cases) {
        SCOPED_TRACE(c.kind);
        if (c.file_exists)
            old_file(file, fs::perms::owner_read | fs::perms::owner_write);
        for (const auto &[link, to] : c.links)
            fs::create_symlink(to, path(link));
        const std::string saved_at = path(c.links.back().first);
        EXPECT_EQ(save(saved_at), "");
        EXPECT_EQ(read_bytes(file), expected);
        for (const auto &[link, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(path(link)));
            EXPECT_EQ(fs::read_symlink(path(link)).string(), to);
            fs::remove(path(link));
        }
        EXPECT_EQ(entries_of("maps"), std::vector<std::string>{name}) << "nothing left beside";
        fs::remove(file);
    }
}

// As the superuser, who may give a file to anyone.
TEST_P(SaveTarget, OwnerGroupAndModeOfTheReplacedFileAreKept)
{
    const fs::perms modes[] = {fs::perms::owner_read | fs::perms::owner_write,
                               fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                               fs::perms::owner_read | fs::perms::others_read, fs::perms::owner_read,
                               fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec};
    const mode_t saved_umask = ::umask(022);
    for (fs::perms mode : modes) {
        SCOPED_TRACE("mode " + std::to_string(int(mode)));
        const std::string p = path(name);
        old_file(p, mode);
        const bool can_give = ::geteuid() == 0;
        if (can_give) {
            ASSERT_EQ(::chown(p.c_str(), nobody, nogroup), 0);
        }
        EXPECT_EQ(save(p), "");
        EXPECT_EQ(read_bytes(p), expected);
        const struct stat st = stat_of(p);
        EXPECT_EQ(st.st_mode & 07777, mode_t(mode));
        if (can_give) {
            EXPECT_EQ(st.st_uid, nobody);
            EXPECT_EQ(st.st_gid, nogroup);
        }
        fs::remove(p);
    }
    // A new file gets the usual mode.
    ::umask(027);
    EXPECT_EQ(save(path(name)), "");
    ::umask(saved_umask);
    EXPECT_EQ(stat_of(path(name)).st_mode & 07777, mode_t(0640));
}

// A user's own private file stays private: as the superuser, from a child
// that becomes an unprivileged user, otherwise as the user running the test.
TEST_P(SaveTarget, AnUnprivilegedSaveKeepsItsOwnFilePrivate)
{
    const bool as_root = ::geteuid() == 0;
    const uid_t user = as_root ? nobody : ::geteuid();
    const gid_t group = as_root ? nogroup : ::getegid();
    fs::permissions(dir, fs::perms::all);
    const std::string own = path(name);
    old_file(own, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(::chown(own.c_str(), user, group), 0);
    const mode_t saved_umask = ::umask(022);
    EXPECT_EQ(save_as_unprivileged_user(GetParam(), terrain, own), "saved");
    ::umask(saved_umask);
    const struct stat st = stat_of(own);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
    EXPECT_EQ(st.st_uid, user);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(read_bytes(own), expected);
}

// A user who may not give files away replaces another's file in a folder
// open to all: the mode is kept, the owner becomes the saver.
TEST_P(SaveTarget, AnUnprivilegedSaveOfAnothersFileKeepsTheMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser to act as two users";
    fs::permissions(dir, fs::perms::all);
    const std::string others = path(name);
    old_file(others, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(save_as_unprivileged_user(GetParam(), terrain, others), "saved");
    const struct stat st = stat_of(others);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
    EXPECT_EQ(st.st_uid, nobody);
    EXPECT_EQ(read_bytes(others), expected);
}

// Every name of a file with several hard links shows the new terrain.
TEST_P(SaveTarget, HardLinksStayOneFile)
{
    const std::string p = path(name);
    const std::string other = path("other-name");
    old_file(p, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_hard_link(p, other);

    // A full disk, as the file-size limit makes it, is met before the file is touched.
    {
        file_size_limit limit(100);
        ASSERT_TRUE(limit.in_force());
        EXPECT_EQ(save(p), refusal(p, std::strerror(EFBIG)));
    }
    EXPECT_EQ(read_bytes(other), "old");
    EXPECT_EQ(entries().size(), 2u) << "nothing left beside";

    EXPECT_EQ(save(p), "");
    EXPECT_EQ(read_bytes(p), expected);
    EXPECT_EQ(read_bytes(other), expected);
    EXPECT_EQ(stat_of(p).st_ino, stat_of(other).st_ino);
    EXPECT_EQ(stat_of(p).st_nlink, 2u);
    std::vector<std::string> names{name, "other-name"};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(entries(), names);
}

// Up to the longest name the host allows, the temporary's name included.
TEST_P(SaveTarget, LongNamesCanBeSaved)
{
    const std::string extension = name.substr(name.rfind('.'));
    for (std::size_t length : {229u, 230u, 244u, 250u, 255u}) {
        SCOPED_TRACE(std::to_string(length) + " characters");
        const std::string long_name = std::string(length - extension.size(), 'n') + extension;
        for (int time = 0; time < 2; ++time)
            EXPECT_EQ(save(path(long_name)), "");
        EXPECT_EQ(read_bytes(path(long_name)), expected);
        EXPECT_EQ(entries(), std::vector<std::string>{long_name});
        fs::remove(path(long_name));
    }
}

// A save killed while it writes leaves its temporary; the next save of the
// same file removes it, and nothing that may still be someone's.
TEST_P(SaveTarget, TemporariesOfKilledSavesAreRemovedByTheNextSave)
{
    const std::string extension = name.substr(name.rfind('.'));
    for (const std::string &saved_name : {name, std::string(250 - extension.size(), 'n') + extension}) {
        SCOPED_TRACE(saved_name.size() > 200 ? "a long name" : saved_name);
        const std::string p = path(saved_name);
        ASSERT_EQ(save(p), "");
        const pid_t child = ::fork();
        if (child == 0) {
            platform::write_beside_then_rename(p, [](platform::file &out) {
                out.write_all("partial", 7);
                ::raise(SIGKILL);
                return std::string();
            });
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        std::vector<std::string> left = entries();
        ASSERT_EQ(left.size(), 2u) << "the killed save left its temporary";
        const std::string temporary = left[0] == saved_name ? left[1] : left[0];
        std::string infix = ".";
        infix += std::to_string(child);
        infix += '.';
        const std::string prefix = temporary.substr(0, temporary.rfind(infix) + 1);

        // Not the form of a temporary, one of a live process, and another file's.
        const std::vector<std::string> kept = {prefix + std::to_string(child) + ".x",
                                               prefix + std::to_string(::getpid()) + ".99",
                                               "other" + extension + ".tmp." + std::to_string(child) + ".0"};
        for (const std::string &k : kept)
            std::ofstream(path(k)) << "someone's";
        ASSERT_EQ(save(p), "");
        std::vector<std::string> want = kept;
        want.push_back(saved_name);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(entries(), want);
        for (const std::string &e : entries())
            fs::remove(path(e));
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, SaveTarget, ::testing::ValuesIn(writers()), writer_name);

} // namespace
