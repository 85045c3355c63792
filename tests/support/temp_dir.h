// A fresh temporary folder for one test: the working directory and XDG_DATA_HOME point
// into it while the object lives, so no test touches the user's home or another test.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brindlemarch-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (made) m_path = made;
    m_old_cwd = std::filesystem::current_path();
    const char* xdg = std::getenv("XDG_DATA_HOME");
    m_had_xdg = xdg != nullptr;
    if (xdg) m_old_xdg = xdg;
    std::filesystem::create_directories(m_path / "xdg");
    setenv("XDG_DATA_HOME", (m_path / "xdg").c_str(), 1);
    std::filesystem::current_path(m_path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(m_old_cwd, ec);
    if (m_had_xdg) setenv("XDG_DATA_HOME", m_old_xdg.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(m_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& rel) const { return m_path / rel; }

 private:
  std::filesystem::path m_path;
  std::filesystem::path m_old_cwd;
  std::string m_old_xdg;
  bool m_had_xdg = false;
};
}  // namespace test_support
