#pragma once
// While it lives, this thread checks file permissions as a plain user would: root's power to
// read and enter every folder is set aside (a user outside a folder's group sees what it sees).
// Without root there is nothing to set aside.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

class PlainUserPermissions {
public:
    PlainUserPermissions() {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0) return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~PlainUserPermissions() {
        if (m_lowered) ::syscall(SYS_capset, &m_header, m_saved);
    }
    PlainUserPermissions(const PlainUserPermissions&) = delete;
    PlainUserPermissions& operator=(const PlainUserPermissions&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

} // namespace testsupport
