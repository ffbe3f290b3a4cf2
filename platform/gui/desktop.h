#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// The address a hyperlink text stands for: "mailto:" addresses and web
// addresses as they are, a bare e-mail address as "mailto:", a bare host name
// such as "www.example.com" as a web address. Invalid when text is blank.
QUrl addressUrl(const QString &text);

// Hands the address to the desktop's mail program or web browser. Returns
// whether the desktop accepted it.
bool openAddress(const QString &address);

} // namespace platform
