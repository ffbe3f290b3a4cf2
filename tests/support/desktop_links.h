#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace testsupport {

// The "about" settings the window tests give a tool: brand 示例软件, rights
// notice 版权所有 (C) 示例软件公司, support help@example.org, web address
// http://www.example.org.
extern const QByteArray aboutSettings;

// Clicks link with button and returns the addresses the desktop was asked to
// open meanwhile (mail and web), without starting a mail program or browser.
QList<QUrl> addressesOpenedByClick(QWidget *link, Qt::MouseButton button);

// What is wrong with the footer links shl_1 and shl_2 of a window opened on
// aboutSettings: each must show the pointing hand, and a left click (not a
// right one) must mail the support address (brand) or open the web address
// (rights notice). Empty when all is well.
QStringList footerLinkProblems(QWidget *window);

} // namespace testsupport
