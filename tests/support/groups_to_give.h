#pragma once
// Groups this process may give a file or folder besides its own: for root any group (the
// household's "users" first), else the supplementary groups the account is in. At most `most`.
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace testsupport {

inline std::vector<gid_t> GroupsToGive(size_t most = 2) {
    std::vector<gid_t> out;
    const auto add = [&](gid_t g) {
        if (g != ::getegid() && out.size() < most && std::find(out.begin(), out.end(), g) == out.end())
            out.push_back(g);
    };
    if (::geteuid() == 0) {
        if (const group* users = ::getgrnam("users")) add(users->gr_gid);
        ::setgrent();
        while (const group* g = ::getgrent())
            add(g->gr_gid);
        ::endgrent();
        return out;
    }
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> all(size_t(std::max(n, 0)));
    if (n > 0) ::getgroups(n, all.data());
    for (const gid_t g : all)
        add(g);
    return out;
}

} // namespace testsupport
