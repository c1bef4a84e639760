#pragma once
// The desktop's replaceable services (the chooser, the launcher, the URL opener, the help
// viewer): one instance of each is installed at a time, not owned, and the service's default
// serves while none is.
#include <utility>

namespace desk {

// Where the installed instance of a service is kept; nullptr while the default serves.
template <class Service>
Service*& InstalledService() {
    static Service* installed = nullptr;
    return installed;
}

// The installed instance, or the service's default (made when first wanted) while none is.
template <class Service, class Default>
Service& CurrentService() {
    static Default fallback;
    Service* installed = InstalledService<Service>();
    return installed ? *installed : fallback;
}

// Installs `service` (nullptr restores the default); returns the one installed before.
template <class Service>
Service* InstallService(Service* service) {
    return std::exchange(InstalledService<Service>(), service);
}

// A stand-in for a service (tests record or script with it) that installs itself when asked
// and uninstalls itself when destroyed, so nothing is left pointing at an instance that is gone.
template <class Service>
class Installable : public Service {
public:
    ~Installable() override {
        if (InstalledService<Service>() == this) InstalledService<Service>() = nullptr;
    }
    void Install() { InstallService<Service>(this); }
};

} // namespace desk
