#pragma once

namespace platform {
class Dialogs;
class Registry;
class Session;
class Settings;
} // namespace platform

namespace stowa {

// What the loader's windows work with. The program hands in the machine's
// services and sqlca; tests hand in a sandbox's and scripted dialogs.
struct Services
{
    platform::Registry &registry;
    platform::Dialogs &dialogs;
    platform::Session &session;
    platform::Settings &settings;
};

} // namespace stowa
