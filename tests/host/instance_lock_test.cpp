#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/os/instance_lock.h"
#include "support/test_temp_folder.h"

namespace {

// In a child process: 0 when the lock is already held, 1 when it was free.
int lockStateSeenByAnotherProcess(const char* name) {
    pid_t child = fork();
    if (child == 0) {
        HANDLE handle = CreateMutexA(nullptr, FALSE, name);
        _exit(handle != nullptr && GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(HostInstanceLock, HeldUntilClosedOrTheHolderDies) {
    TempFolder folder;
    host::os::setInstanceLockFolder(folder.path().string());
    const char* name = "KORVA for PC";
    EXPECT_EQ(host::os::instanceLockPath(name), (folder.path() / "zx-KORVA_for_PC.lock").string());

    HANDLE first = CreateMutexA(nullptr, FALSE, name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(lockStateSeenByAnotherProcess(name), 0);

    // In the same process a second taker sees it too.
    HANDLE second = CreateMutexA(nullptr, FALSE, name);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(second)); // holds nothing: the first keeps it
    EXPECT_EQ(lockStateSeenByAnotherProcess(name), 0);

    EXPECT_TRUE(CloseHandle(first));
    EXPECT_EQ(lockStateSeenByAnotherProcess(name), 1);

    // A holder that dies without closing releases it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        CreateMutexA(nullptr, FALSE, name);
        char byte = 1;
        (void)!write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(lockStateSeenByAnotherProcess(name), 0);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(lockStateSeenByAnotherProcess(name), 1);
    close(ready[0]);
    close(ready[1]);
    host::os::setInstanceLockFolder("");
}
