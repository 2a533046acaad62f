/*
 * Drives the editor's export and import option panels with clicks and keys, and holds what they
 * write or read against vellacor-cli given the same options. The fixture saves its terrain as
 * t.hm, which gives both sides the same heights to start from. A test brings a panel up by a
 * message naming the chosen file, by setFile() and open(), or through the file dialog, then reads
 * refusal() and line(). go() presses OK and returns after the console's prompt is back, so files
 * and console text are compared after the run.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>

#include "cli/client_tools.h"
#include "history_fixture.h"

namespace
{

namespace fs = std::filesystem;

std::string bytes_of(const fs::path &path)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an
    // empty string, which is why same_files() compares the names first.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> names_in(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// The same files with the same bytes in both folders; else which differ.
testing::AssertionResult same_files(const fs::path &a, const fs::path &b)
{
    const std::vector<std::string> names = names_in(a);
    if (names != names_in(b))
        return testing::AssertionFailure() << "the folders hold other files";
    // The name lists are equal by now, so walking the names of one folder covers both. Every
    // differing file is gathered, so one failure shows them together, as in " a.obj a_normal.png".
    std::string differ;
    for (const std::string &name : names)
        if (bytes_of(a / name) != bytes_of(b / name))
            differ += " " + name;
    if (!differ.empty())
        return testing::AssertionFailure() << "other bytes in" << differ;
    return testing::AssertionSuccess();
}

// The panels after File → Export… and File → Import… have chosen a file, on
// the editor's terrain saved beside them.
class ThreadedExportPanels : public editor_history_test
{
  protected:
    ThreadedExportPanels()
    {
        roughen();
        enter("save \"" + (dir / "t.hm").string() + "\"");
    }

    v_gui::exportOptionsPanel &exporting() { return *window.export_options_panel; }
    v_gui::importOptionsPanel &importing() { return *window.import_options_panel; }

    // What the user does: ticks a box, or types into a field in place of its text.
    static void tick(QCheckBox *box)
    {
        // A check box answers clicks on its indicator and text, not on the empty space beside
        // them, so the click lands 6 pixels from the left edge at half height rather than in the
        // middle.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        // A click toggles: a box that was ticked already would come out clear and fail here, so
        // boxes must be clear before tick().
        EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
    }
    static void type(QLineEdit *field, const std::string &text)
    {
        field->selectAll();
        QTest::keyClicks(field, QString::fromStdString(text));
    }

    // Presses the panel's button and waits for its line to have run.
    void go(QDialogButtonBox *buttons)
    {
        QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
        // A disabled button ignores the click and no line would run, so options that are refused
        // fail here instead of passing as a finished run.
        ASSERT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        wait_for_script_thread();
        ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }, 60000)) << console().text();
    }

    static tool_result cli(const std::string &args) { return run_tool(std::string(VELLACOR_CLI) + " --quiet " + args); }
};

// One export described twice: `choose` sets the panel's widgets and `options` spells the same
// choice for vellacor-cli. The two must be kept in step, since the test compares the files they
// lead to. The extension of `file` picks the format.
struct panel_case {
    std::string file;
    std::function<void(v_gui::exportOptionsPanel &)> choose;
    // vellacor-cli's options for the same; D stands for its folder.
    std::string options;
};

// Options chosen in the panel write, file for file, what vellacor-cli writes
// with the same options, and the console shows the line that did it.
TEST_F(ThreadedExportPanels, OptionsChosenInThePanelWriteWhatVellacorCliWrites)
{
    for (const panel_case &c : std::vector<panel_case>{
             {"a.obj",
              [](v_gui::exportOptionsPanel &p) {
                  tick(p.size_check);
                  p.size->setValue(65);
                  type(p.xy_scale, "0.5");
                  type(p.z_scale, "2");
                  // Tiles count x first, then y: 2 and 2 here match --tiles 2x2, tiles_x 2 alone
                  // matches 2x1 in the a.stl case, and tiles_y 3 alone matches 1x3 in the a.tif
                  // case.
                  p.tiles_x->setValue(2);
                  p.tiles_y->setValue(2);
                  // No map name is typed, so the panel has to come up with a_normal.png beside
                  // a.obj by itself, the name the options spell out in full.
                  tick(p.normal_check);
                  tick(p.directx);
              },
              "--export-size 65 --xy-scale 0.5 --z-scale 2 --tiles 2x2 --normal-map D/a_normal.png --directx"},
             {"a.r16",
              [](v_gui::exportOptionsPanel &p) {
                  tick(p.size_check);
                  p.size->setValue(1009);
                  tick(p.flip_y);
                  tick(p.big_endian);
              },
              "--export-size 1009 --flip-y --big-endian"},
             {"a.stl",
              [](v_gui::exportOptionsPanel &p) {
                  tick(p.size_check);
                  p.size->setValue(33);
                  tick(p.base_check);
                  type(p.base, "3");
                  tick(p.triangles_check);
                  type(p.triangles, "500");
                  p.tiles_x->setValue(2);
              },
              "--export-size 33 --base 3 --triangles 500 --tiles 2x1"},
             {"a.glb",
              [](v_gui::exportOptionsPanel &p) {
                  tick(p.size_check);
                  p.size->setValue(65);
                  tick(p.triangles_check);
                  type(p.triangles, "1000");
                  tick(p.slope_check);
                  tick(p.splat_check);
                  // Cutting file() at its last slash leaves the panel's folder: .../panel/a.glb
                  // gives .../panel/layers.png. The map must land there for same_files() to find
                  // it opposite the one in the cli folder.
                  type(p.splat_file, p.file().substr(0, p.file().rfind('/')) + "/layers.png");
              },
              "--export-size 65 --triangles 1000 --slope-map D/a_slope.png --splat-map D/layers.png"},
             {"a.tif",
              [](v_gui::exportOptionsPanel &p) {
                  tick(p.flip_y);
                  p.tiles_y->setValue(3);
              },
              "--flip-y --tiles 1x3"},
         }) {
        SCOPED_TRACE(c.file);
        for (const char *folder : {"panel", "cli"}) {
            fs::remove_all(dir / folder);
            fs::create_directory(dir / folder);
        }
        platform::message chosen(v_gui::export_chosen_what);
        chosen.add_string("path", (dir / "panel" / c.file).string());
        window.MessageReceived(chosen);
        ASSERT_TRUE(gui_test::eventually([&] { return exporting().isVisible(); }));
        // The panel keeps what was chosen last; each case starts afresh.
        for (QCheckBox *box : exporting().findChildren<QCheckBox *>())
            box->setChecked(false);
        // A count of 1 and a scale of 1 stand for options the case leaves out: a.r16 passes no
        // --tiles and no --xy-scale, so 2x2 left over from a.obj would split its file.
        for (QSpinBox *count : {exporting().tiles_x, exporting().tiles_y})
            count->setValue(1);
        for (QLineEdit *scale : {exporting().xy_scale, exporting().z_scale})
            scale->setText("1");
        c.choose(exporting());
        EXPECT_EQ(exporting().refusal(), "");
        const std::string line = exporting().line();
        go(exporting().buttons);
        EXPECT_NE(console().text().find(line + "\nexporting heightmap to: " + c.file), std::string::npos)
            << line << "\n"
            << console().text();

        std::string options = c.options;
        // Replaces the letter D alone and keeps the slash after it, so D/layers.png becomes the
        // cli folder's path followed by /layers.png. The search runs again for each D/ still
        // there, as a.glb has two.
        for (std::string::size_type at; (at = options.find("D/")) != std::string::npos;)
            options.replace(at, 1, (dir / "cli").string());
        const tool_result made =
            cli("--open " + (dir / "t.hm").string() + " --export " + (dir / "cli" / c.file).string() + " " + options);
        ASSERT_EQ(made.status, 0) << made.output;
        // Two empty folders would count as the same, so the cli side must hold at least one file.
        EXPECT_FALSE(names_in(dir / "cli").empty());
        EXPECT_TRUE(same_files(dir / "panel", dir / "cli")) << line;
    }
}

struct shown_options {
    const char *file;
    bool mesh, big_endian, base;
};

// Each format shows the options that apply to it; options it cannot take are
// refused with the export command's own line, and Export waits for a fix.
TEST_F(ThreadedExportPanels, ThePanelShowsWhatAppliesAndRefusesWithTheCommandsLine)
{
    for (const shown_options &s : {shown_options{"x.png", false, false, false},
                                   {"x.r16", false, true, false},
                                   {"x.exr", false, false, false},
                                   {"x.obj", true, false, false},
                                   {"x.stl", true, false, true},
                                   {"x.glb", true, false, false}}) {
        SCOPED_TRACE(s.file);
        exporting().setFile((dir / s.file).string());
        exporting().open();
        EXPECT_EQ(exporting().mesh->isVisible(), s.mesh);
        EXPECT_EQ(exporting().big_endian->isVisible(), s.big_endian);
        EXPECT_EQ(exporting().base_check->isVisible(), s.base);
        for (QWidget *always : std::initializer_list<QWidget *>{exporting().size, exporting().flip_y, exporting().maps,
                                                                exporting().tiles})
            EXPECT_TRUE(always->isVisible());
        // Options left alone add nothing to the line, which is why the line further down holds
        // just z-scale and base.
        EXPECT_EQ(exporting().line(), "export \"" + (dir / s.file).string() + "\"");
        exporting().reject();
    }
    exporting().setFile((dir / "x.stl").string());
    exporting().open();
    QPushButton *ok = exporting().buttons->button(QDialogButtonBox::Ok);
    type(exporting().z_scale, "0");
    EXPECT_EQ(exporting().refusal(), "z-scale needs a number above 0, not \"0\"");
    EXPECT_TRUE(exporting().preview->refusal_label->isVisible());
    EXPECT_FALSE(ok->isEnabled());
    type(exporting().z_scale, "1.5");
    tick(exporting().base_check);
    EXPECT_EQ(exporting().refusal(), "base needs a value");
    type(exporting().base, "2");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(exporting().line(), "export \"" + (dir / "x.stl").string() + "\" z-scale 1.5 base 2");
    // The options are still good, so it is the extension .xyz alone that turns the button off.
    exporting().setFile((dir / "x.xyz").string());
    EXPECT_FALSE(ok->isEnabled());
    exporting().reject();
    EXPECT_FALSE(fs::exists(dir / "x.stl"));
}

// A name typed without an extension takes the one of the files the dialog
// shows, so the format is the one chosen there, not a refusal.
TEST_F(ThreadedExportPanels, ANameTypedWithoutAnExtensionTakesTheChosenFilesOne)
{
    // Stands in for the user in the file dialog. The folder is set before the bare name is
    // selected, so the name is taken in that folder, and accept() goes through invokeMethod
    // because QFileDialog keeps it protected.
    const auto choose = [&](QFileDialog *panel, const char *name) {
        panel->open();
        panel->setDirectory(QString::fromStdString(dir.string()));
        panel->selectFile(name);
        QMetaObject::invokeMethod(panel, "accept");
    };
    choose(window.export_panel, "bare");
    ASSERT_TRUE(gui_test::eventually([&] { return exporting().isVisible(); }));
    EXPECT_EQ(exporting().file(), (dir / "bare.png").string());
    exporting().reject();

    // fileTypeCombo is the object name Qt gives the filter box of its own file dialog; a native
    // dialog has no such child and ends the test at the next check.
    auto *types = window.export_panel->findChild<QComboBox *>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    window.export_panel->open();
    // The key moves to the next filter as a user would. The name bare then takes .obj, the first
    // extension of that filter.
    QTest::keyClick(types, Qt::Key_Down);
    ASSERT_EQ(window.export_panel->selectedNameFilter(), "Meshes (*.obj *.stl *.glb)");
    choose(window.export_panel, "bare");
    ASSERT_TRUE(gui_test::eventually([&] { return exporting().isVisible(); }));
    EXPECT_EQ(exporting().file(), (dir / "bare.obj").string());
    exporting().reject();

    choose(window.export_panel, "named.stl");
    ASSERT_TRUE(gui_test::eventually([&] { return exporting().isVisible(); }));
    EXPECT_EQ(exporting().file(), (dir / "named.stl").string()) << "a name's own extension stays";
    exporting().reject();

    choose(window.save_panel, "bare");
    EXPECT_TRUE(gui_test::eventually([&] { return window.currentFile() == (dir / "bare.hm").string(); }))
        << window.currentFile();
    EXPECT_TRUE(fs::exists(dir / "bare.hm"));
}

// A 16-bit import asks for the range its export named and imports what
// vellacor-cli imports with --import-range; a float one needs none.
TEST_F(ThreadedExportPanels, TheImportPanelTakesTheRangeOfASixteenBitFile)
{
    ASSERT_EQ(cli("--open " + (dir / "t.hm").string() + " --export " + (dir / "t.r16").string()).status, 0);
    platform::message chosen(v_gui::import_chosen_what);
    chosen.add_string("path", (dir / "t.r16").string());
    window.MessageReceived(chosen);
    ASSERT_TRUE(gui_test::eventually([&] { return importing().isVisible(); }));
    EXPECT_EQ(importing().line(), "import \"" + (dir / "t.r16").string() + "\"");
    tick(importing().range_check);
    // The low end must be strictly below the high end, so an equal pair such as 7,7 is refused.
    type(importing().lowest, "7");
    type(importing().highest, "7");
    EXPECT_EQ(importing().refusal(), "range needs LO,HI, two finite numbers with LO below HI, not \"7,7\"");
    EXPECT_FALSE(importing().buttons->button(QDialogButtonBox::Ok)->isEnabled());
    type(importing().lowest, "10.5");
    type(importing().highest, "700");
    go(importing().buttons);
    // Both imports are saved as .hm, so equal bytes mean that the panel's range and --import-range
    // gave the same heights.
    enter("save \"" + (dir / "panel.hm").string() + "\"");
    ASSERT_EQ(
        cli("--import " + (dir / "t.r16").string() + " --import-range 10.5,700 --save " + (dir / "cli.hm").string())
            .status,
        0);
    EXPECT_EQ(bytes_of(dir / "panel.hm"), bytes_of(dir / "cli.hm"));
    EXPECT_NE(console().text().find("t.r16\" range 10.5,700\nimporting heightmap from: t.r16"), std::string::npos)
        << console().text();

    // Hidden first, so that the check at the end can tell that the float file did not bring the
    // panel up again.
    importing().hide();
    ASSERT_EQ(cli("--open " + (dir / "t.hm").string() + " --export " + (dir / "t.r32").string()).status, 0);
    platform::message floats(v_gui::import_chosen_what);
    floats.add_string("path", (dir / "t.r32").string());
    window.MessageReceived(floats);
    wait_for_script_thread();
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }, 60000));
    EXPECT_FALSE(importing().isVisible());
    EXPECT_NE(console().text().find("importing heightmap from: t.r32"), std::string::npos) << console().text();
}

} // namespace
