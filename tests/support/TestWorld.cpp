/*
 * Gives tests a throwaway folder, a captured log and a world with its own preference store.
 * TestWorld starts the capture, opens the store and builds the world on it; the test then steps
 * frames and reads back the captured lines.
 */
#include "support/TestWorld.h"

#include <cstdlib>
#include <random>

namespace quorvel::test {

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        path_ = std::filesystem::temp_directory_path() / ("quorvel-test-" + std::to_string(rd()));
        // False means the folder already exists, so a name clash draws another number instead of
        // sharing a folder.
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

LogCapture::LogCapture() {
    const char* show = std::getenv("QUORVEL_TEST_LOG");
    Log::get().setStderr(show && std::string(show) == "1");
    Log::get().startCapture();
}

LogCapture::~LogCapture() {
    Log::get().stopCapture();
    Log::get().setStderr(true);
}

std::vector<std::string> LogCapture::linesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : lines())
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

std::size_t LogCapture::count(const std::string& exactLine) const {
    std::size_t n = 0;
    for (const auto& l : lines()) n += (l == exactLine);
    return n;
}

bool LogCapture::contains(const std::string& substring) const {
    for (const auto& l : lines())
        if (l.find(substring) != std::string::npos) return true;
    return false;
}

std::string LogCapture::joined() const {
    std::string out;
    for (const auto& l : lines()) out += l + "\n";
    return out;
}

TestWorld::TestWorld(std::string prefsPath)
    : prefs_(std::make_unique<PrefStore>(std::move(prefsPath))), world_(std::make_unique<World>()) {
    world_->setPrefs(prefs_.get());
    Input::of(*world_);
}

TestWorld::~TestWorld() {
    // The world was given a raw pointer to the store, so it goes first.
    world_.reset();
    prefs_.reset();
}

void TestWorld::step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) world_->frame(dt);
}

void TestWorld::run(double seconds, double dt) {
    // The 1e-9 of slack keeps rounding in the summed time from costing an extra frame.
    const double end = world_->time().time + seconds - 1e-9;
    while (world_->time().time < end) world_->frame(dt);
}

}  // namespace quorvel::test
