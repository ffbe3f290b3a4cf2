#pragma once

#include "platform/registry/registry.h"

#include <memory>

namespace platform {

// The root helper installed with the program (<prefix>/libexec/norvix-tools/
// norvix-registry-helper beside <prefix>/bin), or empty when there is none.
QString installedRegistryHelper();

class Waiter;

// Commits batches and reads root-only keys through the helper that command
// starts (pkexec and the helper, so that polkit asks for the administrator's
// password); the product's applications through the reader that readerCommand
// starts (no password), when there is one. With a waiter, the window goes on
// while the helper runs; without one, the caller waits in place.
std::unique_ptr<Elevation> helperElevation(QStringList command, QStringList readerCommand = {},
                                           Waiter *waiter = nullptr);

// The registry a program works on: the files its environment names. A program
// that is not root and works on the system's own files writes, and reads the
// machine store, through the installed helper; as root, or on other files (a
// sandbox), it does both itself.
std::unique_ptr<Registry> openMachineRegistry(Waiter *waiter = nullptr);

} // namespace platform
