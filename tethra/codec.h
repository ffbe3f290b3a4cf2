#pragma once

#include <QString>

// How a profile's user and password are kept in the store: three decimal
// digits per character. An encoding, not a cipher: it only keeps the clear
// text from being read at a glance.
namespace tethra {

// The encoded form of as_code, a group per character. A character whose group
// does not fit three digits gives a longer or negative group, which does not
// decode back: see encodesFaithfully().
QString uf_encode(const QString &as_code);

// The clear text of an encoded as_code: one character per whole group of
// three characters. Any text decodes to something, without complaint.
QString uf_decode(const QString &as_code);

// Whether as_code comes back unchanged from uf_decode(uf_encode(as_code)) in
// every program that reads the store: at most 20 characters, each giving a
// group of 0 to 999.
bool encodesFaithfully(const QString &as_code);

} // namespace tethra
