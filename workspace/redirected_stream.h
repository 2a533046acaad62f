#pragma once

#include <ostream>
#include <streambuf>

namespace v_gui
{

// While one lives, `stream` writes into `to`; put back when it goes. For a
// runner that keeps what the engine prints (std::cout) or its traces
// (std::cerr) apart.
class redirected_stream
{
  public:
    redirected_stream(std::ostream &stream, std::streambuf *to) : stream_(stream), saved_(stream.rdbuf(to)) {}
    redirected_stream(const redirected_stream &) = delete;
    redirected_stream &operator=(const redirected_stream &) = delete;
    ~redirected_stream() { stream_.rdbuf(saved_); }

  private:
    std::ostream &stream_;
    std::streambuf *saved_;
};

// Swallows whatever is written: the engine's traces, kept quiet.
class null_buffer : public std::streambuf
{
  protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char *, std::streamsize n) override { return n; }
};

} // namespace v_gui
