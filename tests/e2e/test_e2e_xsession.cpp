// The real desktop program on an X server of its own (Xvfb), driven from outside with
// xdotool as a player would: logged on to the reference service as a guest with its main
// window open, it ends on an end signal like Quit: within two seconds (the closing sound
// takes about 1.25 s of that), status 0, its settings written, the guard free for the next
// start. Without Xvfb or xdotool the test says so and is skipped.
#include "ChildProcess.h"
#include "FastService.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kep::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool Runnable(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

// An X server on a display number it chose itself, free whatever else runs beside.
class TXServer {
public:
    // Empty Display() when it did not start; Why() says what happened.
    TXServer() {
        if (!Runnable(XVFB_EXE)) {
            FWhy = "no Xvfb found when the tests were configured (scripts/setup.sh installs it)";
            return;
        }
        FProcess = std::make_unique<TChildProcess>(
            XVFB_EXE, std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1280x1024x24",
                                               "-nolisten", "tcp", "-noreset"});
        const auto number = FProcess->ReadLine(20s);
        if (!number || number->empty() ||
            number->find_first_not_of("0123456789") != std::string::npos) {
            FWhy = "Xvfb did not start" + (number ? ": " + *number : std::string());
            FProcess.reset();
            return;
        }
        FDisplay = ":" + *number;
    }
    ~TXServer() {
        if (!FProcess) return;
        FProcess->Signal(SIGTERM);
        FProcess->Wait(10s);
    }
    TXServer(const TXServer&) = delete;
    TXServer& operator=(const TXServer&) = delete;
    const std::string& Display() const { return FDisplay; }
    const std::string& Why() const { return FWhy; }

private:
    std::unique_ptr<TChildProcess> FProcess;
    std::string FDisplay;
    std::string FWhy;
};

class XSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Runnable(XDOTOOL_EXE))
            GTEST_SKIP() << "no xdotool found when the tests were configured";
        x = std::make_unique<TXServer>();
        if (x->Display().empty()) GTEST_SKIP() << "no X server for the real program: " << x->Why();
        folder = fs::temp_directory_path() / ("zumvo-xsession-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "run");
        ::chmod((folder / "run").c_str(), 0700);  // the guard's folder must be private
        fs::create_directories(folder / "data" / "Kep");
        auto service = StartFastService(folder / "server");
        server = std::move(service.Process);
        listUrl = service.ListUrl;
        ASSERT_FALSE(listUrl.empty());
    }
    void TearDown() override {
        server.reset();
        x.reset();
        if (!folder.empty()) fs::remove_all(folder);
    }

    std::unique_ptr<TChildProcess> StartProgram() const {
        const std::map<std::string, std::string> env = {
            {"DISPLAY", x->Display()},
            {"QT_QPA_PLATFORM", "xcb"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"XDG_RUNTIME_DIR", (folder / "run").string()},
            {"XDG_CONFIG_HOME", (folder / "config").string()},
            {"XDG_DATA_HOME", (folder / "data").string()},
            {"ZUMVO_REPORT_FIRST_PAINT", "1"},
        };
        return std::make_unique<TChildProcess>(
            ZUMVO_APP, std::vector<std::string>{"--server-list", listUrl}, env);
    }
    // xdotool on the test's display: the lines it wrote, nullopt when it failed.
    std::optional<std::vector<std::string>> XDo(const std::vector<std::string>& args) const {
        TChildProcess tool(XDOTOOL_EXE, args, {{"DISPLAY", x->Display()}});
        std::vector<std::string> lines;
        while (const auto line = tool.ReadLine(10s)) lines.push_back(*line);
        if (tool.Wait(10s) != std::optional<int>(0)) return std::nullopt;
        return lines;
    }
    // The first shown window whose title matches the pattern, or "": the display is the
    // test's own, so every window on it is the program's.
    std::string Window(const std::string& title) const {
        const auto found = XDo({"search", "--onlyvisible", "--name", title});
        return found && !found->empty() ? found->front() : std::string();
    }
    // As a returning player: the wizard offers the name from the last run, Alt+F logs on as
    // a guest. The keys go again now and then while the wizard still finds the servers: the
    // shortcut works only while its button can be used, and a press before that types an "f"
    // into the name field, so the name may end in a few of them.
    bool LogOnAsGuest(const std::string& name) const {
        auto pressed = std::chrono::steady_clock::time_point();
        return WaitUntil(
            [&] {
                if (!Window("^Wendle - " + name + "f*( |$)").empty()) return true;
                const std::string wizard = Window("^Zumvo$");
                if (!wizard.empty() && std::chrono::steady_clock::now() - pressed > 2s) {
                    // Waiting for a focus change that never comes would hold xdotool.
                    if (XDo({"getwindowfocus"}).value_or(std::vector<std::string>{}) !=
                        std::vector<std::string>{wizard})
                        XDo({"windowfocus", "--sync", wizard});
                    XDo({"key", "alt+f"});
                    pressed = std::chrono::steady_clock::now();
                }
                return false;
            },
            60s, 100ms);
    }
    // The titles of the shown windows, for a failure's message.
    std::string Shown() const {
        std::string titles;
        for (const std::string& id :
             XDo({"search", "--onlyvisible", "--name", "."}).value_or(std::vector<std::string>{}))
            for (const std::string& title :
                 XDo({"getwindowname", id}).value_or(std::vector<std::string>{}))
                titles += "\"" + title + "\" ";
        return titles;
    }
    std::string Settings() const {
        std::ifstream file(folder / "data" / "Kep" / "kep.ini");
        return std::string((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    }

    std::unique_ptr<TXServer> x;
    fs::path folder;
    std::string listUrl;
    std::unique_ptr<TChildProcess> server;
};

TEST_F(XSession, TheLoggedOnProgramEndsLikeQuitOnAnEndSignal) {
    const fs::path settings = folder / "data" / "Kep" / "kep.ini";
    const struct {
        int Signal;
        const char* Name;
    } cases[] = {{SIGTERM, "Termed"}, {SIGINT, "Interrupted"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            std::ofstream seed(settings);
            seed << "[LOGIN]\nusername=" << c.Name << "\n";
        }
        // Each start after the first also shows that the one before left the guard free.
        auto program = StartProgram();
        ASSERT_TRUE(program->WaitFor("first paint", 30s))
            << "the program did not start (or was refused)";
        ASSERT_TRUE(LogOnAsGuest(c.Name))
            << "no main window for " << c.Name << "; shown: " << Shown();
        fs::remove(settings);  // written at the logon; the end must write it again
        const auto begin = std::chrono::steady_clock::now();
        program->Signal(c.Signal);
        const auto status = program->Wait(20s);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - begin);
        EXPECT_EQ(status, std::optional<int>(0));
        EXPECT_LT(took, 2000ms) << "ended " << took.count() << " ms after the signal";
        std::cout << "[          ] ended " << took.count() << " ms after the signal\n";
        EXPECT_NE(Settings().find("username=" + std::string(c.Name)), std::string::npos)
            << Settings();
    }
    // Nor did the last one: a new start is not refused.
    auto next = StartProgram();
    EXPECT_TRUE(next->WaitFor("first paint", 30s)) << "a new start was refused";
    next->Signal(SIGTERM);
    EXPECT_EQ(next->Wait(20s), std::optional<int>(0));
}

}  // namespace
}  // namespace kep::test
