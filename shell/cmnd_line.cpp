#include "shell/cmnd_line.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <memory>

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextCursor>

#include "platform/format.h"
#include "script/engine.h"

namespace v_gui
{

namespace
{

cmndLine *the_console = nullptr;

constexpr int prompt_length = 9;

bool waiting_for_input()
{
    return terrainscript::scriptengine()->capture_input;
}

bool is_typed_text(const QKeyEvent *e)
{
    return !e->text().isEmpty() && e->text().front().isPrint() &&
           !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

QString clipboard_text()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace

cmndLine *Con()
{
    return the_console;
}

void InitCon(cmndLine *console)
{
    the_console = console;
}

cmndLine::cmndLine(script_thread &scripts, QWidget *parent) : QPlainTextEdit(parent), scripts(scripts)
{
    setObjectName("command-line");
    setUndoRedoEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A drag inside the text would move earlier output; drops arrive as pastes.
    setAcceptDrops(false);
    waiting_view = new QLabel(this);
    waiting_view->setObjectName("waiting-lines");
    waiting_view->setFont(font());
    waiting_view->setAutoFillBackground(true);
    waiting_view->setBackgroundRole(QPalette::AlternateBase);
    waiting_view->setContentsMargins(4, 1, 4, 1);
    waiting_view->hide();
    saved_cout_buf = std::cout.rdbuf(&out_stream);
    reader_thread = std::make_unique<platform::named_thread>("vellacor-con:stream-reader", platform::normal_priority,
                                                             [this] { streamReader(); });
}

cmndLine::~cmndLine()
{
    std::cout.rdbuf(saved_cout_buf);
    out_stream.stop();
    reader_thread->join();
    if (the_console == this)
        InitCon(nullptr);
}

// Text access. Offsets are clamped: Delete and the mouse may shorten the text
// before input_start, and a stale offset must not reach past the end.

int cmndLine::textLength() const
{
    return document()->characterCount() - 1;
}

std::string cmndLine::text() const
{
    return toPlainText().toStdString();
}

std::string cmndLine::textFrom(int position) const
{
    QTextCursor c(document());
    c.setPosition(std::clamp(position, 0, textLength()));
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    return c.selectedText().replace(QChar::ParagraphSeparator, u'\n').toStdString();
}

void cmndLine::select(int start, int end)
{
    QTextCursor c(document());
    c.setPosition(std::clamp(start, 0, textLength()));
    c.setPosition(std::clamp(end, 0, textLength()), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void cmndLine::insertAtSelection(const QString &text)
{
    QTextCursor c = textCursor();
    c.insertText(text);
    setTextCursor(c);
}

void cmndLine::appendAtEnd(const QString &text)
{
    select(textLength(), textLength());
    insertAtSelection(text);
    select(textLength(), textLength());
    ensureCursorVisible();
}

void cmndLine::replaceInput(const std::string &text)
{
    QTextCursor c(document());
    c.setPosition(std::clamp(input_start, 0, textLength()));
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.insertText(QString::fromStdString(text));
}

// Output.

void cmndLine::printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = platform::format_1024(format, args);
    va_end(args);
    print(text);
}

void cmndLine::print(const std::string &text)
{
    appendAtEnd(QString::fromStdString(text));
}

// Modes.

void cmndLine::makeCommandMode()
{
    command_mode = true;
    select(textLength(), textLength());
    prompt_shown = !waiting_for_input();
    if (prompt_shown)
        insertAtSelection(prompt);
    input_start = textCursor().position();
    ensureCursorVisible();
    runWaitingInput();
}

// Removes the prompt only if one was written: whether a command waits for
// input may have changed on the script thread since the prompt was decided.
void cmndLine::makeDisplayMode()
{
    if (!command_mode)
        return;
    command_mode = false;
    if (prompt_shown) {
        prompt_shown = false;
        const int start = std::max(input_start - prompt_length, 0);
        select(start, input_start);
        insertAtSelection(QString());
        select(start, start);
    }
}

void cmndLine::makeSimpleDisplayMode()
{
    command_mode = false;
    prompt_shown = false;
}

void cmndLine::beginHold()
{
    ++holds;
    makeDisplayMode();
}

void cmndLine::endHold()
{
    if (--holds == 0 && !command_mode)
        makeCommandMode();
}

void cmndLine::holdDisplay(std::string text)
{
    out_stream.wait_handed_on();
    queue.post_or_run([this, text = std::move(text)] {
        beginHold();
        print(text);
    });
}

void cmndLine::releaseDisplay(std::string text)
{
    out_stream.wait_handed_on();
    queue.post_or_run([this, text = std::move(text)] {
        print(text);
        endHold();
    });
}

void cmndLine::printDiagnostic(std::string text)
{
    out_stream.wait_handed_on();
    queue.post_or_run([this, text = std::move(text)] {
        makeDisplayMode();
        QTextCursor c(document());
        c.movePosition(QTextCursor::End);
        if (!c.atBlockStart())
            c.insertBlock();
        QTextCharFormat set_apart;
        set_apart.setForeground(QColor(170, 0, 0));
        c.insertText(QString::fromStdString(diagnostic_mark + text), set_apart);
        // What follows is in the plain format again.
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        select(textLength(), textLength());
        if (holds == 0)
            makeCommandMode();
        ensureCursorVisible();
    });
}

// Keys.

// Undo and redo belong to the editor window's Edit menu, the terrain's
// history: the text would claim them, though it keeps no undo of its own.
bool cmndLine::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(e);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo))
            return true;
    }
    return QPlainTextEdit::event(e);
}

void cmndLine::keyPressEvent(QKeyEvent *e)
{
    if (!command_mode) {
        typeWhileBusy(e);
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        paste(clipboard_text());
        return;
    }
    if (e->matches(QKeySequence::Cut) && selectionBeforeInput()) {
        copy();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Backspace:
        backspace(e);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        enterLine();
        break;
    case Qt::Key_Left:
        leftArrow(e);
        break;
    case Qt::Key_Up:
        recallOlderLine();
        break;
    case Qt::Key_Down:
        recallNewerLine();
        break;
    case Qt::Key_Delete:
        keepEditInInput();
        QPlainTextEdit::keyPressEvent(e);
        break;
    default:
        if (is_typed_text(e))
            keepEditInInput();
        QPlainTextEdit::keyPressEvent(e);
    }
}

// While a line runs the text belongs to its output: what is typed waits
// below it, line by line, and copying stays possible.
void cmndLine::typeWhileBusy(QKeyEvent *e)
{
    if (e->matches(QKeySequence::Paste)) {
        paste(clipboard_text());
        return;
    }
    if (e->matches(QKeySequence::Copy)) {
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Backspace:
        typed_ahead.chop(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        waiting_lines.push_back(typed_ahead.toStdString() + "\n");
        typed_ahead.clear();
        break;
    default:
        if (is_typed_text(e))
            typed_ahead += e->text();
        break;
    }
    showWaiting();
}

void cmndLine::Enter()
{
    if (command_mode)
        enterLine();
}

void cmndLine::paste(const QString &text)
{
    QString lines = text;
    lines.replace("\r\n", "\n").replace('\r', '\n');
    const QStringList parts = lines.split('\n');
    if (command_mode) {
        keepEditInInput();
        insertAtSelection(parts.front());
    } else {
        typed_ahead += parts.front();
    }
    if (parts.size() > 1) {
        if (!command_mode) {
            waiting_lines.push_back(typed_ahead.toStdString() + "\n");
            typed_ahead.clear();
        }
        for (qsizetype i = 1; i + 1 < parts.size(); ++i)
            waiting_lines.push_back(parts[i].toStdString() + "\n");
        typed_ahead = parts.back();
    }
    showWaiting();
    if (command_mode && parts.size() > 1)
        enterLine();
}

bool cmndLine::canInsertFromMimeData(const QMimeData *source) const
{
    return source && source->hasText();
}

void cmndLine::insertFromMimeData(const QMimeData *source)
{
    if (canInsertFromMimeData(source))
        paste(source->text());
}

// Whatever is typed next goes into the input line: a selection reaching
// into it keeps only its part there, a caret or selection in earlier output
// goes to the end.
void cmndLine::keepEditInInput()
{
    const QTextCursor c = textCursor();
    if (c.selectionStart() >= input_start)
        return;
    if (c.selectionEnd() > input_start)
        select(input_start, c.selectionEnd());
    else
        select(textLength(), textLength());
}

bool cmndLine::selectionBeforeInput() const
{
    return textCursor().selectionStart() < input_start;
}

// A click in earlier output, not a selection of it, returns the caret to the input.
void cmndLine::mouseReleaseEvent(QMouseEvent *e)
{
    QPlainTextEdit::mouseReleaseEvent(e);
    if (command_mode && !textCursor().hasSelection() && textCursor().position() < input_start)
        select(textLength(), textLength());
}

void cmndLine::inputMethodEvent(QInputMethodEvent *e)
{
    if (!command_mode) {
        typed_ahead += e->commitString();
        showWaiting();
        return;
    }
    if (!e->commitString().isEmpty())
        keepEditInInput();
    QPlainTextEdit::inputMethodEvent(e);
}

void cmndLine::contextMenuEvent(QContextMenuEvent *e)
{
    const std::unique_ptr<QMenu> menu(createStandardContextMenu(e->pos()));
    const bool removes_output = !command_mode || selectionBeforeInput();
    for (QAction *action : menu->actions())
        if (removes_output && (action->objectName() == "edit-cut" || action->objectName() == "edit-delete"))
            action->setEnabled(false);
    menu->exec(e->globalPos());
}

void cmndLine::resizeEvent(QResizeEvent *e)
{
    QPlainTextEdit::resizeEvent(e);
    const QRect port = viewport()->geometry();
    waiting_view->setGeometry(port.left(), port.bottom() + 1, port.width(), waiting_view->sizeHint().height());
}

void cmndLine::showWaiting()
{
    QStringList parts;
    for (const std::string &line : waiting_lines)
        parts << QString::fromStdString(line).chopped(1);
    if (!typed_ahead.isEmpty())
        parts << typed_ahead;
    waiting_view->setVisible(!parts.isEmpty());
    setViewportMargins(0, 0, 0, parts.isEmpty() ? 0 : waiting_view->sizeHint().height());
    const QRect port = viewport()->geometry();
    const QString text = "waiting: " + parts.join("  |  ");
    waiting_view->setText(waiting_view->fontMetrics().elidedText(text, Qt::ElideLeft, port.width() - 8));
    waiting_view->setGeometry(port.left(), port.bottom() + 1, port.width(), waiting_view->sizeHint().height());
}

// A line typed or pasted while the console was busy runs as soon as it is
// free again, as if typed now; the rest waits for the next time.
void cmndLine::runWaitingInput()
{
    if (!waiting_lines.empty()) {
        std::string line = std::move(waiting_lines.front());
        waiting_lines.pop_front();
        line.pop_back();
        appendAtEnd(QString::fromStdString(line));
        showWaiting();
        enterLine();
        return;
    }
    if (!typed_ahead.isEmpty()) {
        appendAtEnd(typed_ahead);
        typed_ahead.clear();
        showWaiting();
    }
}

// A selection that starts inside the prompt keeps the input's first
// character, unless it takes in the whole input: then all of it goes.
void cmndLine::backspace(QKeyEvent *e)
{
    const QTextCursor c = textCursor();
    int start = c.selectionStart();
    int end = c.selectionEnd();
    if (start == end) {
        if (start <= input_start)
            return;
    } else if (end < input_start) {
        select(textLength(), textLength());
        return;
    } else {
        if (start <= input_start)
            start = end >= textLength() ? input_start : input_start + 1;
        end = std::max(end, start);
        if (start == end && start <= input_start)
            return;
        select(start, end);
    }
    QPlainTextEdit::keyPressEvent(e);
}

void cmndLine::leftArrow(QKeyEvent *e)
{
    if (textCursor().selectionStart() <= input_start)
        return;
    QPlainTextEdit::keyPressEvent(e);
}

void cmndLine::enterLine()
{
    keepEditInInput();
    makeSimpleDisplayMode();
    // A selected recalled line stays: the break goes after the selection.
    QTextCursor c = textCursor();
    c.setPosition(c.selectionEnd());
    setTextCursor(c);
    insertAtSelection("\n");
    std::string line = textFrom(input_start);

    history.push_front(line);
    if (history.size() > history_limit)
        history.pop_back();
    history_pos = 0;

    runLine(std::move(line));
}

void cmndLine::enterAhead(const std::string &line)
{
    const QString typed = QString::fromStdString(textFrom(input_start));
    replaceInput(line);
    select(textLength(), textLength());
    enterLine();
    typed_ahead = typed + typed_ahead;
    showWaiting();
}

void cmndLine::runLine(std::string line)
{
    beginHold();
    // The prompt comes back once the line has finished and all it printed is
    // shown: done waits until the reader has passed that output on, so the
    // release below arrives after it.
    scripts.post(std::move(line), [this](int) {
        out_stream.wait_handed_on();
        queue.post([this] { endHold(); });
    });
}

void cmndLine::recallOlderLine()
{
    if (history.empty())
        return;
    replaceInput(history[history_pos]);
    select(input_start, textLength());
    if (history_pos + 1 < history.size())
        ++history_pos;
}

void cmndLine::recallNewerLine()
{
    if (history.empty() || history_pos == 0)
        return;
    --history_pos;
    replaceInput(history[history_pos]);
}

// The stream reader: waits for output, never polls, and hands each batch to the
// GUI thread, which shows it whole between the prompt's removal and return.

void cmndLine::showBatch(const std::string &text)
{
    makeDisplayMode();
    print(text);
    if (holds == 0)
        makeCommandMode();
}

void cmndLine::streamReader()
{
    while (auto batch = out_stream.take()) {
        queue.post([this, text = std::move(batch->text)] { showBatch(text); });
        out_stream.handed_on(batch->end);
    }
}

} // namespace v_gui
