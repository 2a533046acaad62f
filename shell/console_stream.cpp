/*
 * Writers append to a buffer and raise a running count under one mutex; the reader empties the
 * buffer with take() and reports progress through handed_on(), which releases threads blocked in
 * wait_handed_on().
 */
#include "shell/console_stream.h"

namespace v_gui
{

// No put area: every character goes through overflow or xsputn, under the lock.

std::optional<console_stream::batch> console_stream::take()
{
    std::unique_lock guard(mutex_);
    changed_.wait(guard, [this] { return stopped_ || !pending_.empty(); });
    if (stopped_)
        return std::nullopt;
    batch b{std::move(pending_), written_};
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    pending_.clear();
    return b;
}

void console_stream::handed_on(std::uint64_t end)
{
    {
        std::lock_guard guard(mutex_);
        handed_on_ = end;
    }
    changed_.notify_all();
}

void console_stream::wait_handed_on()
{
    std::unique_lock guard(mutex_);
    // Fixed at entry, so later writes don't prolong the wait: with 10 characters written,
    // handed_on(10) ends it even if written_ has since reached 15.
    const std::uint64_t target = written_;
    changed_.wait(guard, [&] { return stopped_ || handed_on_ >= target; });
}

void console_stream::stop()
{
    {
        std::lock_guard guard(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

console_stream::int_type console_stream::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

std::streamsize console_stream::xsputn(const char *s, std::streamsize n)
{
    {
        std::lock_guard guard(mutex_);
        pending_.append(s, std::size_t(n));
        written_ += std::uint64_t(n);
    }
    changed_.notify_all();
    return n;
}

} // namespace v_gui
