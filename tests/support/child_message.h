#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool address_space_limits_work = false; // the sanitizers reserve terabytes of it
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool address_space_limits_work = false;
#else
inline constexpr bool address_space_limits_work = true;
#endif
#else
inline constexpr bool address_space_limits_work = true;
#endif

// Runs `work` in a forked child, for changes to the process (limits, user)
// that must not outlive the check. Returns what the child's work said, or
// "the child failed" when it could not say it (work returned nothing).
inline std::string message_from_child(const std::function<std::optional<std::string>()> &work)
{
    int message[2];
    if (::pipe(message) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(message[0]);
        const std::optional<std::string> said = work();
        const bool sent = said && ::write(message[1], said->data(), said->size()) == ssize_t(said->size());
        ::_exit(sent ? 0 : 2);
    }
    ::close(message[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = ::read(message[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, std::size_t(n));
    ::close(message[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "the child failed";
}
