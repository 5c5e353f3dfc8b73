// kavro-cipher: the stored password form for loaders and scripts.
//   kavro-cipher encrypt   stdin: key line, password line   stdout: the stored form
//   kavro-cipher decrypt   stdin: key line, stored form     stdout: the password
//   kavro-cipher key FILE  stdout: the key Keys/LlaveCifrado of the settings file FILE, read as
//                          the program reads it (an INI file: spaces around "=", quotes, escapes)
// Input is UTF-8. The key comes on stdin so that it never shows in process listings. The output
// is exactly the text, with no line break added (a stored form may itself end in CR LF). An empty
// password is refused. Exit status: 0 done, 1 failed, 2 wrong use.
#include "cipher/clsDES.h"
#include "cipher/Ansi1252.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <cstdio>

namespace {

int failWith(const char* message, int code = 1) {
    std::fprintf(stderr, "kavro-cipher: %s\n", message);
    return code;
}

QString chompCr(const QByteArray& line) {
    return QString::fromUtf8(line.endsWith('\r') ? line.chopped(1) : line);
}

}  // namespace

// The site's key as the program reads it from its settings file.
int printKey(const QString& file) {
    if (!QFileInfo(file).isReadable()) return failWith("cannot read the settings file");
    const QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) return failWith("the settings file cannot be read as an INI file");
    const QByteArray key = settings.value(QStringLiteral("Keys/LlaveCifrado")).toString().toUtf8();
    if (key.isEmpty()) return failWith("the settings file has no key Keys/LlaveCifrado");
    if (std::fwrite(key.constData(), 1, size_t(key.size()), stdout) != size_t(key.size()) || std::fflush(stdout) != 0)
        return failWith("cannot write stdout");
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "key") return printKey(QString::fromLocal8Bit(argv[2]));
    const QByteArray mode = argc == 2 ? QByteArray(argv[1]) : QByteArray();
    if (mode != "encrypt" && mode != "decrypt")
        return failWith("usage: kavro-cipher encrypt|decrypt (key and text on stdin), or kavro-cipher key SETTINGS", 2);

    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return failWith("cannot read stdin");
    const QByteArray input = in.readAll();
    const qsizetype eol = input.indexOf('\n');
    if (eol < 0) return failWith("expected the key on the first line");
    const QString key = chompCr(input.left(eol));
    QByteArray rest = input.mid(eol + 1);
    if (key.isEmpty()) return failWith("empty key");

    cipher::clsDES des;
    QString result;
    if (mode == "encrypt") {
        const qsizetype end = rest.indexOf('\n');
        const QString password = chompCr(end < 0 ? rest : rest.left(end));
        // An empty password never logs in: it is not stored.
        if (password.isEmpty()) return failWith("empty password");
        if (!cipher::isAnsiRepresentable(password))
            return failWith("the password has a character outside Windows-1252");
        result = des.EncryptString(password, key, true);
    } else {
        while (rest.endsWith('\n') || rest.endsWith('\r')) rest.chop(1);
        result = des.DecryptString(QString::fromUtf8(rest), key, true);
    }
    if (des.failed()) return failWith(mode == "encrypt" ? "cannot encipher" : "not a stored password under this key");

    const QByteArray out = result.toUtf8();
    if (std::fwrite(out.constData(), 1, size_t(out.size()), stdout) != size_t(out.size()) ||
        std::fflush(stdout) != 0)
        return failWith("cannot write stdout");
    return 0;
}
