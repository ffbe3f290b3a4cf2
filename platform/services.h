#pragma once

namespace platform {

class Dialogs;
class Registry;
class Session;
class Settings;

// What a program's windows work with. The program hands in the machine's
// services and its sqlca; tests hand in a sandbox's and scripted dialogs.
struct Services
{
    Registry &registry;
    Dialogs &dialogs;
    Session &session;
    Settings &settings;
};

} // namespace platform
