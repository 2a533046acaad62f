#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <streambuf>
#include <string>

#include <QLabel>
#include <QPlainTextEdit>

#include "platform/thread.h"
#include "shell/console_stream.h"
#include "shell/script_thread.h"
#include "view/console_port.h"
#include "view/widget/gui_queue.h"

namespace v_gui
{

// The command-line console: the user types terrainscript after the prompt, and
// everything written to standard output is shown here. Exactly one exists while
// the editor runs. Its methods other than the console_port ones belong to the
// GUI thread.
class cmndLine : public QPlainTextEdit, public console_port
{
  public:
    static constexpr std::size_t history_limit = 1024;
    static constexpr const char *prompt = "command: ";

    // Lines entered are executed on `scripts`, which must be stopped before the
    // console is destroyed: what a line leaves behind reports back to it.
    explicit cmndLine(script_thread &scripts, QWidget *parent = nullptr);
    ~cmndLine() override;

    // Appends at the end of the text; at most 1023 characters per call.
    void printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Appends unformatted, however long.
    void print(const std::string &text);
    void makeCommandMode();
    void makeDisplayMode();
    void makeSimpleDisplayMode();
    // Exactly as if the user pressed Enter.
    void Enter();

    // Executes `line` as a typed line would be, without typing it: display mode
    // until it has finished and its output is shown, then the prompt.
    void runLine(std::string line);
    // Whether a line entered now runs as a command: the prompt shows, so
    // neither a line nor a request for input waits.
    bool promptShown() const { return command_mode && prompt_shown; }
    // With the prompt shown: enters `line` as if typed before what is typed
    // so far, which comes back after the line has run.
    void enterAhead(const std::string &line);

    // Any thread: shows a diagnostic on a line of its own, set apart from the
    // engine's output by its mark and colour, after everything written to
    // standard output before the call.
    void printDiagnostic(std::string text);
    static constexpr const char *diagnostic_mark = "! ";

    void holdDisplay(std::string text) override;
    void releaseDisplay(std::string text) override;

    // Text as if pasted: it goes to the input line, each line break enters a
    // line, and what comes while a line runs waits its turn.
    void paste(const QString &text);

    int inputStart() const { return input_start; }
    bool commandMode() const { return command_mode; }
    const std::deque<std::string> &recalledLines() const { return history; }
    // Lines typed or pasted while the console was busy, oldest first, each
    // with its line break, and the line begun after them.
    const std::deque<std::string> &waitingLines() const { return waiting_lines; }
    const QString &typedAhead() const { return typed_ahead; }
    // Where the waiting lines are shown; hidden while none wait.
    QLabel *waitingView() const { return waiting_view; }
    // The whole text with line breaks as "\n".
    std::string text() const;

  protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    // Every paste, drop and middle click arrives here. The base class would
    // read the first format of an empty clipboard, which it does not check.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

  private:
    int textLength() const;
    std::string textFrom(int position) const;
    void select(int start, int end);
    void insertAtSelection(const QString &text);
    void appendAtEnd(const QString &text);
    void replaceInput(const std::string &text);

    void backspace(QKeyEvent *e);
    void leftArrow(QKeyEvent *e);
    bool selectionBeforeInput() const;
    void keepEditInInput();
    void typeWhileBusy(QKeyEvent *e);
    void runWaitingInput();
    void showWaiting();
    void enterLine();
    void recallOlderLine();
    void recallNewerLine();

    void beginHold();
    void endHold();
    void showBatch(const std::string &text);
    void streamReader();

    int input_start = 0;
    bool command_mode = false;
    bool prompt_shown = false; // the 9 characters before input_start are the prompt
    // The lines entered, for Up and Down to recall; not the terrain's edit history.
    std::deque<std::string> history;
    std::size_t history_pos = 0;
    int holds = 0;
    std::deque<std::string> waiting_lines;
    QString typed_ahead;
    QLabel *waiting_view = nullptr;

    script_thread &scripts;
    gui_queue queue;
    console_stream out_stream;
    std::streambuf *saved_cout_buf = nullptr;
    std::unique_ptr<platform::named_thread> reader_thread;
};

cmndLine *Con();
void InitCon(cmndLine *console);

} // namespace v_gui
