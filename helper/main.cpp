// The one program of the tools that runs as root, started through pkexec: it
// commits a ".reg" batch from standard input, or prints a key of the machine
// store, and answers on standard output.
#include "helper/registry_helper.h"
#include "platform/locale/root_environment.h"
#include "platform/locale/utf8_locale.h"

#include <QFile>

#include <sys/stat.h>
#include <syslog.h>

#include <cstdio>

int main(int argc, char *argv[])
{
    platform::keepOnlyRootsEnvironment();
    platform::chooseUtf8Locale();
    ::umask(022); // what the caller's umask would make of the system's files is not theirs to choose
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QFile in;
    QByteArray input;
    if (arguments.isEmpty() && in.open(stdin, QIODevice::ReadOnly)) {
        // One byte past the limit is enough to refuse the batch.
        while (input.size() <= helper::maxInputBytes) {
            const QByteArray chunk = in.read(helper::maxInputBytes + 1 - input.size());
            if (chunk.isEmpty())
                break;
            input += chunk;
        }
    }
    const helper::Outcome outcome = helper::run(arguments, input);
    if (!outcome.record.isEmpty()) {
        ::openlog("norvix-registry-helper", LOG_PID, LOG_AUTHPRIV);
        ::syslog(LOG_NOTICE, "%s", outcome.record.toUtf8().constData());
        ::closelog();
    }
    std::fwrite(outcome.output.constData(), 1, size_t(outcome.output.size()), stdout);
    return outcome.exitCode;
}
