#pragma once
// Temporary files that a run killed at a bad moment (kill -9, a power cut)
// would leave behind: an export's partial file, an installation's hidden copy
// of a new edition. Each one is registered while it exists, under a lock its
// process holds as long as it lives; the next start of any program removes
// the files whose process is gone, and never one a live process still owns.
#include <QString>

namespace farq {

// Registers a temporary file for as long as this object lives (none when
// the path is empty). The owner still removes or renames its file itself;
// the registration only matters when the process dies first.
class Leftover {
public:
    explicit Leftover(const QString& path);
    ~Leftover();
    Leftover(const Leftover&) = delete;
    Leftover& operator=(const Leftover&) = delete;

private:
    QString entry_;
    int fd_ = -1;
};

// Removes the registered files of processes that have ended, and their
// registrations. Returns how many files it removed.
int removeLeftoversOfEndedRuns();

// The folder of the registrations: beside the engine's lock files, one per
// user.
QString leftoversFolder();

} // namespace farq
