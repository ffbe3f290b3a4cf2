#pragma once

#include "platform/registry/registry.h"
#include "platform/odbc/session.h"
#include "platform/settings.h"
#include "tethra/w_tethra.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_dialogs.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>

namespace managertest {

// A profile key as the store holds it; user "sa" and password "pw1" encoded.
QByteArray profile(const char *name, const char *type, const char *server = "", const char *database = "");

// A real manager window on a sandbox: the store and settings are written
// first, then the window is opened on them.
struct Fixture
{
    Fixture();

    // The store holds the header and then text.
    void store(const QByteArray &text);
    tethra::w_tethra &open();
    bool show();

    QStringList listed() const;
    QString selected() const;
    // The form as shown: type, user, password, server, database.
    QStringList form() const;
    // Answers the next new-connection dialog: types name and presses 确定,
    // or with no name presses 取消.
    void answerNewConnection(const QString &name = QString());

    testsupport::Sandbox box;
    testsupport::ScriptedDialogs dialogs;
    platform::Session session;
    std::unique_ptr<platform::Registry> registry;
    std::unique_ptr<platform::Settings> settings;
    std::unique_ptr<tethra::w_tethra> window;
};

} // namespace managertest
