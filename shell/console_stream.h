#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <streambuf>
#include <string>

namespace v_gui
{

// Standard output while the console exists. Any thread may write; each write
// lands whole and in order, and nothing is lost. One reader takes the pending
// text in batches and says when it has handed each batch on.
class console_stream : public std::streambuf
{
  public:
    struct batch {
        std::string text;
        std::uint64_t end; // count of characters written up to the batch's end
    };

    // Waits until text is pending and takes all of it; nothing after stop().
    std::optional<batch> take();
    // The reader has passed on everything up to `end`.
    void handed_on(std::uint64_t end);
    // Waits until everything written before this call has been handed on.
    void wait_handed_on();
    // Ends take() and wait_handed_on() waits for good.
    void stop();

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char *s, std::streamsize n) override;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string pending_;
    std::uint64_t written_ = 0;
    std::uint64_t handed_on_ = 0;
    bool stopped_ = false;
};

} // namespace v_gui
