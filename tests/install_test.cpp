// The installed program: `cmake --install` into a prefix, the installed
// qxinstal run from elsewhere with the help file of its own prefix, the
// Debian package, and the manual page against --help.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/temp_folder.h"
#include "tests/tool_process.h"

namespace {

namespace fs = std::filesystem;
using qx::testing::shell_quoted;
using qx::testing::TempFolder;

// A status of -1 stands for a run with no exit code: the shell could not be started, or a signal
// ended it. Checks for status 0 therefore fail in those cases too.
struct ShellRun {
    int status = -1;
    std::string output;
    std::string errors;
};

// Runs `command` with sh in `folder`, its output caught in files there.
ShellRun run_shell(const std::string& command, const TempFolder& folder) {
    // The redirections are appended to the end of the command line, so they cover only its last
    // command. Callers pass a single command, or wrap several in one quoted `bash -c`.
    const std::string output = folder.file("shell-output.txt");
    const std::string errors = folder.file("shell-errors.txt");
    const std::string line = "cd " + shell_quoted(folder.path().string()) + " && " + command + " >" +
                             shell_quoted(output) + " 2>" + shell_quoted(errors);
    // The line is quoted a second time because std::system hands its argument to a shell of its
    // own; the inner quotes must survive that for the second sh to see them.
    const int result = std::system(("sh -c " + shell_quoted(line)).c_str());
    ShellRun run;
    // std::system returns a wait status, not the exit code, so it has to be unpacked before it can
    // be compared with 0.
    if (result != -1 && WIFEXITED(result)) run.status = WEXITSTATUS(result);
    const std::vector<std::uint8_t> out = folder.read("shell-output.txt");
    const std::vector<std::uint8_t> err = folder.read("shell-errors.txt");
    run.output.assign(out.begin(), out.end());
    run.errors.assign(err.begin(), err.end());
    // The capture files go away once read, so a folder used for several runs keeps only what the
    // commands themselves left there.
    fs::remove(output);
    fs::remove(errors);
    return run;
}

bool have_command(const std::string& name) {
    return std::system(("command -v " + shell_quoted(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// Reads in binary mode, so comparisons are byte for byte. A file that cannot be opened gives empty
// text, not an error.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The manual page checks read this source page; PutsEachFileInItsPlace ties the installed copy to
// it.
const fs::path kManPage = fs::path(QX_SOURCE_DIR) / "docs" / "qxinstal.1";

// The build installed into a scratch prefix.
class InstalledProgram : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so a test may damage its installation without touching
    // another's. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        const ShellRun install = run_shell(shell_quoted(QX_CMAKE_COMMAND) + " --install " + shell_quoted(QX_BUILD_DIR) +
                                               " --prefix " + shell_quoted(prefix.path().string()),
                                           work);
        ASSERT_EQ(install.status, 0) << install.errors;
    }

    // The path must be relative: joining an absolute one would discard the prefix and point into
    // the real system.
    fs::path installed(const std::string& path) const { return prefix.path() / path; }

    // A scripted run of `program` in the work folder on a sample program
    // file: "?" at the main menu, then ^C at the help screen's key wait.
    ShellRun ask_for_main_help(const fs::path& program) {
        // Both keys.txt and QX.EXE are named relative to the work folder, where run_shell changes
        // to first. QX.EXE must already have been made there by the caller.
        work.write("keys.txt", {'?', ' ', '^', 'C', '\n'});
        return run_shell(shell_quoted(program.string()) + " --keys keys.txt --screen - QX.EXE", work);
    }

    TempFolder prefix;
    TempFolder work;
};

TEST_F(InstalledProgram, PutsEachFileInItsPlace) {
    for (const char* path : {"bin/qxinstal", "bin/qxsample"}) {
        EXPECT_TRUE(fs::is_regular_file(installed(path))) << path;
        EXPECT_NE(fs::status(installed(path)).permissions() & fs::perms::owner_exec, fs::perms::none) << path;
    }
    // The help file is compared with the one in the build folder, the pages and the completion
    // with the source tree.
    EXPECT_EQ(read_text(installed("share/qxinstal/QXINSTAL.OVR")), read_text(fs::path(QX_BUILD_DIR) / "QXINSTAL.OVR"));
    EXPECT_EQ(read_text(installed("share/man/man1/qxinstal.1")), read_text(kManPage));
    EXPECT_EQ(read_text(installed("share/man/man1/qxsample.1")),
              read_text(fs::path(QX_SOURCE_DIR) / "docs" / "qxsample.1"));
    EXPECT_EQ(read_text(installed("share/bash-completion/completions/qxinstal")),
              read_text(fs::path(QX_SOURCE_DIR) / "docs" / "completion" / "qxinstal"));
}

// The completion offers the host options, drive letters and files, and a
// host option only before the DOS words begin.
TEST(BashCompletion, OffersWhatEachPlaceTakes) {
    if (!have_command("bash")) GTEST_SKIP() << "bash is not installed";
    const TempFolder work;
    work.write("QX.EXE", {});
    struct Case {
        std::string words;  // the command line; the last word is being completed
        std::string offered;
        bool present;
    };
    // The trailing blank in some command lines matters: it asks for a new word, where "--ke" asks
    // for the rest of a started one. The last case has QX.EXE before "--", so --keys must not be
    // offered any more.
    const std::vector<Case> cases = {
        {"qxinstal --ke", "--keys", true},        {"qxinstal --drive C=. --sa", "--save", true},
        {"qxinstal --current-drive ", "P", true}, {"qxinstal --drive ", "C=", true},
        {"qxinstal --keys ", "QX.EXE", true},     {"qxinstal Q", "QX.EXE", true},
        {"qxinstal QX.EXE -", "-LX", true},       {"qxinstal QX.EXE --", "--keys", false},
    };
    const std::string script = (fs::path(QX_SOURCE_DIR) / "docs" / "completion" / "qxinstal").string();
    for (const Case& c : cases) {
        // Sets by hand what bash gives a completion function. `read -ra` drops a trailing blank,
        // so an empty word is added for it: "qxinstal --drive " becomes the three words qxinstal,
        // --drive and "", with COMP_CWORD 2.
        const std::string line =
            "source " + shell_quoted(script) + "; COMP_LINE=" + shell_quoted(c.words) +
            "; read -ra COMP_WORDS <<< \"$COMP_LINE\"; " +
            "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); " +
            "_qxinstal; printf '%s\\n' \"${COMPREPLY[@]}\"";
        // Calls bash by name because run_shell uses sh, which need not know arrays or `<<<`.
        const ShellRun run = run_shell("bash -c " + shell_quoted(line), work);
        ASSERT_EQ(run.status, 0) << c.words << ": " << run.errors;
        // The newlines on both sides make the offer match a whole line, so "P" is not found inside
        // a longer word; the one put in front lets the first line match as well.
        const bool found = ("\n" + run.output).find("\n" + c.offered + "\n") != std::string::npos;
        EXPECT_EQ(found, c.present) << c.words << " offers:\n" << run.output;
    }
}

// Run from a folder of its own, directly or through a link elsewhere, the
// installed program shows the help screens of the help file in its prefix,
// the same screens as the build's program; without that file it has none.
TEST_F(InstalledProgram, ShowsHelpFromTheInstalledHelpFile) {
    const ShellRun sample = run_shell(shell_quoted(installed("bin/qxsample").string()) + " program QX.EXE", work);
    ASSERT_EQ(sample.status, 0) << sample.errors;
    const ShellRun built = ask_for_main_help(fs::path(QX_BUILD_DIR) / "qxinstal");
    ASSERT_EQ(built.status, 0) << built.errors;
    // Makes sure the reference run really shows help; otherwise the comparisons below could hold
    // between outputs that all lack it.
    ASSERT_NE(built.output.find("This is the menu you start from."), std::string::npos) << built.output;

    const TempFolder links;
    // The link's folder has no help file near it, so equal output shows that the program finds its
    // prefix through the link.
    fs::create_symlink(installed("bin/qxinstal"), links.path() / "qxinstal");
    for (const fs::path& program : {installed("bin/qxinstal"), links.path() / "qxinstal"}) {
        const ShellRun run = ask_for_main_help(program);
        EXPECT_EQ(run.status, 0) << program << ": " << run.errors;
        EXPECT_EQ(run.output, built.output) << program;
    }

    // Comes last because the runs above need the file. It also shows that the installed program
    // does not fall back on the build's copy.
    fs::remove(installed("share/qxinstal/QXINSTAL.OVR"));
    const ShellRun without = ask_for_main_help(installed("bin/qxinstal"));
    EXPECT_EQ(without.status, 0) << without.errors;
    EXPECT_NE(without.output.find("Help is not available for this menu."), std::string::npos) << without.output;
}

// The program, the manual page and the package carry the project's version.
TEST_F(InstalledProgram, TellsTheProjectsVersion) {
    const ShellRun version = run_shell(shell_quoted(installed("bin/qxinstal").string()) + " --version", work);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "qxinstal " QX_PROJECT_VERSION "\n");
    const std::string page = read_text(kManPage);
    // The closing quote is part of the search, so version 1.2 would not be accepted where the page
    // says 1.20.
    EXPECT_NE(page.substr(0, page.find('\n')).find("\"qxinstal " QX_PROJECT_VERSION "\""), std::string::npos)
        << "the .TH line names another version";
}

TEST(DebianPackage, HoldsTheInstalledFilesUnderUsrWithDerivedDependencies) {
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps"}) {
        if (!have_command(tool)) GTEST_SKIP() << tool << " is not installed (tools/install-deps.sh installs it)";
    }
    const TempFolder out;
    // The package lands in the scratch folder: run_shell changes there, and `-B .` names it as the
    // output folder.
    const ShellRun pack = run_shell(shell_quoted(QX_CPACK_COMMAND) + " -G DEB --config " +
                                        shell_quoted(std::string(QX_BUILD_DIR) + "/CPackConfig.cmake") + " -B .",
                                    out);
    ASSERT_EQ(pack.status, 0) << pack.output << pack.errors;
    std::vector<fs::path> packages;
    // Looks at the top level only, not into the folders CPack works in.
    for (const auto& entry : fs::directory_iterator(out.path()))
        if (entry.path().extension() == ".deb") packages.push_back(entry.path());
    ASSERT_EQ(packages.size(), 1u);
    EXPECT_TRUE(packages[0].filename().string().starts_with("qxinstal_" QX_PROJECT_VERSION "_"))
        << packages[0].filename();

    const std::string deb = shell_quoted(packages[0].string());
    const auto field = [&](const std::string& name) {
        // The output keeps its final newline, which the exact comparisons below include. A failed
        // query gives text that fails them.
        return run_shell("dpkg-deb --field " + deb + " " + name, out).output;
    };
    EXPECT_EQ(field("Package"), "qxinstal\n");
    EXPECT_EQ(field("Version"), QX_PROJECT_VERSION "\n");
    EXPECT_NE(field("Maintainer").find('<'), std::string::npos) << field("Maintainer");
    const std::string depends = field("Depends");
    // The blank after "libc6" keeps a longer package name such as libc6-dev from matching;
    // libncursesw has none because its version digit follows directly.
    for (const char* library : {"libc6 ", "libstdc++6 ", "libncursesw"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    EXPECT_NE(field("Description").find("Quillex"), std::string::npos);

    // Each listing line ends with the path, so the newline in the search below rules out longer
    // names.
    const std::string contents = run_shell("dpkg-deb --contents " + deb, out).output;
    for (const char* path : {"./usr/bin/qxinstal", "./usr/bin/qxsample", "./usr/share/qxinstal/QXINSTAL.OVR",
                             "./usr/share/man/man1/qxinstal.1.gz"})
        EXPECT_NE(contents.find(std::string(path) + "\n"), std::string::npos) << path << " in\n" << contents;
}

// --- the manual page ---------------------------------------------------------

// The text of a roff line without its font changes and with plain hyphens.
std::string plain(std::string line) {
    // For example, `\fB\-\-drive\fR \fIX=DIR\fR` first loses its font changes, then gets plain
    // hyphens, and ends as "--drive X=DIR".
    line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    return std::regex_replace(line, std::regex(R"(\\&)"), "");
}

// The tags of the .TP paragraphs in the manual page's section `name`.
std::set<std::string> man_page_tags(const std::string& section) {
    std::istringstream page(read_text(kManPage));
    std::set<std::string> tags;
    bool inside = false;
    bool tag_next = false;
    for (std::string line; std::getline(page, line);) {
        if (line.starts_with(".SH ")) {
            // Every .SH line decides anew, so the next heading ends the section. The name must
            // match in full.
            inside = line == ".SH " + section;
            continue;
        }
        if (!inside) continue;
        if (tag_next) tags.insert(plain(std::regex_replace(line, std::regex(R"(^\.B )"), "")));
        // Set after the test above, so that the flag speaks of the previous line: the tag is the
        // line that follows .TP.
        tag_next = line == ".TP";
    }
    return tags;
}

std::string usage_text() {
    const TempFolder folder;
    const ShellRun run = run_shell(shell_quoted(std::string(QX_BUILD_DIR) + "/qxinstal") + " --help", folder);
    // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
    EXPECT_EQ(run.status, 0);
    return run.output;
}

TEST(ManPage, ListsTheHostOptionsOfHelpWithTheirValues) {
    // "  --drive X=DIR        DOS drive X ..." gives "--drive X=DIR".
    std::set<std::string> listed;
    std::istringstream usage(usage_text());
    for (std::string line; std::getline(usage, line);) {
        std::smatch option;
        // One blank may join an option to its value, while two blanks or the line's end close it.
        // In "--drive X=DIR        DOS", the capture stops after DIR; an option followed at once
        // by two blanks has no value.
        if (std::regex_search(line, option, std::regex(R"(^  (--\S+( \S+)?)(  |$))"))) listed.insert(option[1]);
    }
    // Guards the comparison below, which two empty sets would pass.
    EXPECT_GE(listed.size(), 10u);
    EXPECT_EQ(man_page_tags("HOST OPTIONS"), listed);
}

TEST(ManPage, ListsTheDosOptionsOfHelp) {
    std::set<std::string> named;
    const std::string usage = usage_text();
    // The option must follow a blank or start the text and be a single letter: "-LX" is not taken,
    // as no word boundary lies between L and X. Group 2 leaves out the blank.
    const std::regex dos_option(R"((^|\s)(-[A-Z])\b)");
    for (auto match = std::sregex_iterator(usage.begin(), usage.end(), dos_option); match != std::sregex_iterator();
         ++match)
        named.insert((*match)[2]);
    EXPECT_EQ(man_page_tags("DOS WORDS"), named);
}

TEST(ManPage, HasEverySectionAndPassesGroffsChecks) {
    std::set<std::string> sections;
    std::istringstream page(read_text(kManPage));
    for (std::string line; std::getline(page, line);)
        if (line.starts_with(".SH ")) sections.insert(line.substr(4));
    // Only missing sections fail; further ones are allowed.
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "HOST OPTIONS", "DOS WORDS", "KEYS", "BATCH USE",
                                "FILES", "EXIT STATUS", "ENVIRONMENT", "EXAMPLES"})
        EXPECT_TRUE(sections.contains(section)) << section;

    // Placed after the section checks so that they run without groff too.
    if (!have_command("groff")) GTEST_SKIP() << "groff is not installed (tools/install-deps.sh installs it)";
    const TempFolder folder;
    const ShellRun lint = run_shell("groff -man -ww -z " + shell_quoted(kManPage.string()), folder);
    EXPECT_EQ(lint.status, 0);
    // With -z groff prints no formatted page, so whatever appears is a complaint. Warnings need
    // not change the exit status, hence the separate check.
    EXPECT_EQ(lint.output + lint.errors, "");
}

}  // namespace
