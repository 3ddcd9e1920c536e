// What `cmake --install` puts into a prefix, checked as the desktop's own tools read
// it, and the Debian package that `cpack -G DEB` makes of the same build.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#if TROVELA_GUI_BUILT
#include <QImageReader>
#endif
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The id names the desktop entry, the metainfo, the MIME package and the icons, so the paths below
// are all put together from it.
const QString appId = QStringLiteral(TROVELA_APP_ID);
// Kept as text because each size goes into a folder such as 48x48 and into the name of a picture
// such as trovela-48.png.
const QString iconSizes[] = {"16", "22", "24", "32", "48", "64", "128", "256"};

const QString sourceDir = QStringLiteral(TROVELA_SOURCE_DIR);

// Declared ahead because expectedTree needs it for the folders it copies its names from.
QStringList filesUnder(const QString& root);

/// Every file the install puts into the prefix, relative to it, sorted.
QStringList expectedTree() {
    // The list serves both the installed prefix and the Debian package, so a file added to the
    // install has to be added here once.
    QStringList files{"bin/trovela-cli", "share/man/man1/trovela-cli.1.gz",
                      "share/doc/trovela/README.md", "share/doc/trovela/copyright",
                      "share/doc/trovela/changelog.gz"};
    // The names under docs and examples are read from the source tree, so a new file there is
    // expected in the install without a change here.
    for (const char* folder : {"docs", "examples"}) {
        for (const QString& file : filesUnder(sourceDir + "/" + folder)) {
            files << QStringLiteral("share/doc/trovela/%1/%2").arg(folder, file);
        }
    }
    // An ordinary if, so this branch is compiled in builds without the editor as well.
    if (TROVELA_GUI_BUILT) {
        files << "bin/trovela"
              << "share/man/man1/trovela.1.gz"
              << "share/applications/" + appId + ".desktop"
              << "share/metainfo/" + appId + ".metainfo.xml"
              << "share/mime/packages/" + appId + ".xml"
              << "share/icons/hicolor/scalable/apps/" + appId + ".svg";
        for (const QString& size : iconSizes) {
            // %1 stands twice and both are replaced: size 48 gives share/icons/hicolor/48x48/apps/
            // and then the id with .png.
            files << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size, appId);
        }
    }
    // filesUnder sorts in the same way, so the two lists can be compared entry by entry.
    files.sort();
    return files;
}

/// The text of a file compressed with gzip, or an empty one.
QString gunzipped(const QString& path);

// What a finished program left behind. The exit code stays -1 until run has seen a normal end, so
// a check for 0 also covers a program that never started.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

/// Runs program to its end; a program that cannot start or runs past two minutes
/// gives exit code -1.
Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    // The environment counts only for a start that follows, so it has to be set first.
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    // waitForFinished is false both when the program could not start and when the time is up; a
    // crash shows in exitStatus. All three leave by the same way.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        // Waits for the killed program to be gone, since a QProcess must not be destroyed while
        // its program still runs.
        process.waitForFinished();
        // Here err holds QProcess's own words, not what the program wrote, and out stays empty.
        result.err = process.errorString();
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString describe(const QString& program, const Run& r) {
    // The two outputs are filled in by a single call of arg, so a "%4" that a program happens to
    // print is not taken for a place to fill.
    return QStringLiteral("%1: exit %2\n%3%4").arg(program).arg(r.exitCode).arg(r.out, r.err);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads like an empty one, so a caller that expects content has
    // to check for it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString gunzipped(const QString& path) {
    // With -dc, gzip writes the text to standard output and leaves the file as it is. The text is
    // then decoded as UTF-8 by run.
    const Run unzip = run(QStringLiteral("gzip"), {"-dc", path});
    return unzip.exitCode == 0 ? unzip.out : QString();
}

/// A file as Debian compresses its documentation: gzip -9n, with neither the file's
/// name nor a time in its header, so that the same text gives the same bytes.
bool isGzipNineN(const QByteArray& bytes) {
    // The size is tested first, as the tests after it read single bytes of the ten-byte header.
    // Bit 0x08 of byte 3 would announce a file name, bytes 4 to 7 hold the time, and a 2 in byte 8
    // marks the strongest compression.
    return bytes.size() > 10 && bytes.startsWith("\x1f\x8b\x08") && (bytes[3] & 0x08) == 0 &&
           bytes.mid(4, 4) == QByteArray(4, '\0') && bytes[8] == 2;
}

/// The regular files under root, relative to it, sorted.
QStringList filesUnder(const QString& root) {
    QStringList files;
    // Hidden files are listed too, so a stray one in the install shows up in the comparison.
    // Folders are not listed, so an empty one goes unnoticed.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(root).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

/// The value of key in the [Desktop Entry] group of a desktop file's text.
QString desktopValue(const QString& entry, const QString& key) {
    // The option makes ^ and $ match at each line. The first line that begins with key= is taken,
    // whatever its group; a translated entry such as Name[de]= does not match Name, as its bracket
    // comes before the equals sign. A missing key gives an empty text.
    const auto match = QRegularExpression("^" + QRegularExpression::escape(key) + "=(.*)$",
                                          QRegularExpression::MultilineOption)
                           .match(entry);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

// QTest runs initTestCase first, which fills one prefix that the other tests read. They write to
// temporary folders of their own, because the tree test compares the whole prefix and a file left
// there would fail it.
class InstallTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void treeHoldsTheProgramsAndTheDesktopFiles();
    void iconsAreTheProjectsPictures();
    void desktopEntryValidatesAndOpensCheckBinFiles();
    void metainfoValidatesAndNamesThisRelease();
    void metainfoWithAddressesNamesThemAndBothScreenshots();
    void changelogIsMadeFromNews();
    void copyrightIsTheLicence();
    void mimeTypeMatchesCheckBinFilesByNameAndSignature();
    void manPageRendersAndDescribesEveryCommand();
    void debianPackageHoldsTheTree();

  private:
    QString installed(const QString& relative) const { return m_prefix.filePath(relative); }
    void needsGui() const {
        if (!TROVELA_GUI_BUILT) {
            QSKIP("the editor is not built here: no desktop files are installed");
        }
    }

    // Filled once by initTestCase; the folder is deleted along with this object.
    QTemporaryDir m_prefix;
};

void InstallTest::initTestCase() {
    QVERIFY(m_prefix.isValid());
    const QString cmake = QStringLiteral(TROVELA_CMAKE);
    // --prefix overrides the prefix the build was configured with, so nothing is written to the
    // system. When this step fails, QTest runs none of the tests.
    const Run install =
        run(cmake, {"--install", QStringLiteral(TROVELA_BINARY_DIR), "--prefix", m_prefix.path()});
    QVERIFY2(install.exitCode == 0, qPrintable(describe(cmake, install)));
}

void InstallTest::treeHoldsTheProgramsAndTheDesktopFiles() {
    // The lists must be equal, so a file too many fails as surely as one that is missing.
    QCOMPARE(filesUnder(m_prefix.path()), expectedTree());
    for (const QString& program : filesUnder(installed("bin"))) {
        QVERIFY2(QFileInfo(installed("bin/" + program)).isExecutable(), qPrintable(program));
    }
    // The installed tool runs on its own, outside the build folder.
    const Run help = run(installed("bin/trovela-cli"), {"--help"});
    QVERIFY2(help.exitCode == 0, qPrintable(describe("trovela-cli", help)));
}

void InstallTest::iconsAreTheProjectsPictures() {
    needsGui();
    const QString resources = QStringLiteral(TROVELA_SOURCE_DIR "/resources/");
    // The pictures are compared byte for byte, so an icon of another size or an older drawing
    // under the right name is noticed.
    QCOMPARE(fileBytes(installed("share/icons/hicolor/scalable/apps/" + appId + ".svg")),
             fileBytes(resources + "trovela.svg"));
    for (const QString& size : iconSizes) {
        const QString icon =
            QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size, appId);
        QVERIFY2(fileBytes(installed(icon)) == fileBytes(resources + "trovela-" + size + ".png"),
                 qPrintable(icon));
    }
}

void InstallTest::desktopEntryValidatesAndOpensCheckBinFiles() {
    needsGui();
    const QString entryPath = installed("share/applications/" + appId + ".desktop");
    const Run validate = run(QStringLiteral("desktop-file-validate"), {entryPath});
    // The output has to be empty as well, so a remark that leaves the exit code at 0 still fails
    // the test.
    QVERIFY2(validate.exitCode == 0 && validate.out.isEmpty(),
             qPrintable(
                 describe("desktop-file-validate (tools/setup-machine.sh installs it)", validate)));
    const QString entry = QString::fromUtf8(fileBytes(entryPath));
    // Opened with one file, which the program takes as its one argument.
    QCOMPARE(desktopValue(entry, "Exec"), QStringLiteral("trovela %f"));
    // Among the development tools; a second main category would list it twice.
    QCOMPARE(desktopValue(entry, "Categories"), QStringLiteral("Development;"));
    QCOMPARE(desktopValue(entry, "StartupNotify"), QStringLiteral("true"));
    QVERIFY(QFileInfo(installed("bin/trovela")).isExecutable());
    // The icon and the MIME type are the installed ones.
    QCOMPARE(desktopValue(entry, "Icon"), appId);
    // The value is a list with a ";" after each type. Splitting it compares whole types, so a
    // longer name that merely begins the same does not pass.
    QVERIFY(desktopValue(entry, "MimeType").split(';').contains("application/x-check-bin"));
    QVERIFY(QString::fromUtf8(fileBytes(installed("share/mime/packages/" + appId + ".xml")))
                .contains("<mime-type type=\"application/x-check-bin\">"));
}

void InstallTest::metainfoValidatesAndNamesThisRelease() {
    needsGui();
    const QString metainfoPath = installed("share/metainfo/" + appId + ".metainfo.xml");
    // --no-net keeps the tool from looking up addresses, so the result does not depend on a
    // connection.
    const Run validate =
        run(QStringLiteral("appstreamcli"), {"validate", "--no-net", metainfoPath});
    QVERIFY2(validate.exitCode == 0,
             qPrintable(
                 describe("appstreamcli validate (tools/setup-machine.sh installs it)", validate)));
    const QString metainfo = QString::fromUtf8(fileBytes(metainfoPath));
    QVERIFY(metainfo.contains("<id>" + appId + "</id>"));
    QVERIFY(
        metainfo.contains("<launchable type=\"desktop-id\">" + appId + ".desktop</launchable>"));
    // match finds the first release in the text, so the current version has to stand on top.
    // Without any release the captured text is empty and the comparison fails.
    const auto release = QRegularExpression("<release version=\"([^\"]+)\"").match(metainfo);
    QCOMPARE(release.captured(1), QStringLiteral(TROVELA_VERSION));
    QVERIFY(metainfo.contains("<project_license>MIT</project_license>"));
    // The release needs a date and a list with at least one item. The version's dots match any
    // character in this pattern, but the exact version was compared just above.
    QVERIFY(metainfo.contains(QRegularExpression(
        "<release version=\"" TROVELA_VERSION "\" date=\"[0-9-]+\">\\s*<description>\\s*<ul>"
        "\\s*<li>[^<]+</li>")));
    // No address the build was not given.
    QCOMPARE(metainfo.contains("<url type=\"homepage\">"), !QStringLiteral(TROVELA_HOMEPAGE_URL).isEmpty());
    // Two truth values are compared, so this works both ways: an address the build was given must
    // appear, too.
    QCOMPARE(metainfo.contains("<url type=\"bugtracker\">"),
             !QStringLiteral(TROVELA_BUGTRACKER_URL).isEmpty());
    QCOMPARE(metainfo.contains("<screenshots>"), !QStringLiteral(TROVELA_SCREENSHOT_BASE_URL).isEmpty());
}

// Given the addresses, the metainfo names them, and both pictures with their sizes.
void InstallTest::metainfoWithAddressesNamesThemAndBothScreenshots() {
    needsGui();
    QTemporaryDir out;
    const QString metainfoPath = out.filePath(appId + ".metainfo.xml");
    // The script is run by itself with cmake -P, and the -D values must come before -P to reach
    // it. The bug tracker's address holds an "&", which has to come out escaped.
    const Run make = run(QStringLiteral(TROVELA_CMAKE),
                         {"-DTEMPLATE=" + sourceDir + "/desktop/" + appId + ".metainfo.xml.in",
                          "-DNEWS=" + sourceDir + "/NEWS", "-DOUTPUT=" + metainfoPath,
                          "-DHOMEPAGE=https://example.net/trovela",
                          "-DBUGTRACKER=https://example.net/trovela/issues?all&new",
                          "-DSCREENSHOT_BASE=https://example.net/trovela/docs/",
                          "-DPICTURES=" + sourceDir + "/docs", "-P",
                          sourceDir + "/desktop/make_metainfo.cmake"});
    QVERIFY2(make.exitCode == 0, qPrintable(describe("make_metainfo.cmake", make)));
    const Run validate =
        run(QStringLiteral("appstreamcli"), {"validate", "--no-net", metainfoPath});
    QVERIFY2(validate.exitCode == 0, qPrintable(describe("appstreamcli validate", validate)));
    const QString metainfo = QString::fromUtf8(fileBytes(metainfoPath));
    QVERIFY(metainfo.contains("<url type=\"homepage\">https://example.net/trovela</url>"));
    // A bare "&" is not allowed in XML text, so "?all&new" must be written as "?all&amp;new".
    QVERIFY(metainfo.contains(
        "<url type=\"bugtracker\">https://example.net/trovela/issues?all&amp;new</url>"));
#if TROVELA_GUI_BUILT
    for (const char* picture : {"main-window.png", "map.png"}) {
        // The size is read from the picture itself, so replacing a screenshot needs no change
        // here, while a size written down by hand in the metainfo would be caught.
        const QSize size = QImageReader(sourceDir + "/docs/" + picture).size();
        // A picture that is missing or unreadable gives an invalid size, which would otherwise be
        // looked for as -1 by -1.
        QVERIFY(size.isValid());
        QVERIFY2(metainfo.contains(QStringLiteral("<image type=\"source\" width=\"%1\" "
                                                  "height=\"%2\">https://example.net/trovela/"
                                                  "docs/%3</image>")
                                       .arg(size.width())
                                       .arg(size.height())
                                       .arg(QLatin1String(picture))),
                 picture);
    }
#endif
    QVERIFY(metainfo.contains("<screenshot type=\"default\">\n      <caption>"));
}

// The desktop's own database, built from the installed package, gives check.bin files
// the type by their name and by their first four bytes.
void InstallTest::mimeTypeMatchesCheckBinFilesByNameAndSignature() {
    needsGui();
    QTemporaryDir share;
    // update-mime-database reads the descriptions from a folder named packages below the one it is
    // given, and writes its results beside that folder.
    QVERIFY(QDir().mkpath(share.filePath("mime/packages")));
    QVERIFY(QFile::copy(installed("share/mime/packages/" + appId + ".xml"),
                        share.filePath("mime/packages/" + appId + ".xml")));
    // A folder of the data path, so that the database says nothing but what is wrong.
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), share.path());
    const Run update =
        run(QStringLiteral("update-mime-database"), {share.filePath("mime")}, environment);
    QVERIFY2(update.exitCode == 0 && update.err.isEmpty(),
             qPrintable(describe("update-mime-database (shared-mime-info)", update)));
    // A line of globs2 is weight, type and pattern with colons between them. The search starts at
    // the first colon, so the weight is left open.
    QVERIFY(
        fileBytes(share.filePath("mime/globs2")).contains(":application/x-check-bin:check.bin"));
    // Offset 0, a value of four bytes: DF CE AB 01.
    const QByteArray rule =
        QByteArray("[60:application/x-check-bin]\n>0=") + QByteArray("\x00\x04\xdf\xce\xab\x01", 6);
    // The magic file is partly binary: after the priority 60 and the type comes the offset 0, then
    // the value's length in two bytes, 00 04, then the value. The count 6 is given to QByteArray
    // because the first of these bytes is zero and would otherwise end the text at once.
    QVERIFY(fileBytes(share.filePath("mime/magic")).contains(rule));
}

void InstallTest::manPageRendersAndDescribesEveryCommand() {
    QStringList pages{"trovela-cli"};
    if (TROVELA_GUI_BUILT) {
        pages << "trovela";
    }
    // Holds the unpacked pages. It has to outlive the loop, as the command line tool's page is
    // read again after it.
    QTemporaryDir plain;
    for (const QString& name : pages) {
        const QString page = installed("share/man/man1/" + name + ".1.gz");
        QVERIFY2(isGzipNineN(fileBytes(page)), qPrintable(page));
        QFile text(plain.filePath(name + ".1"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(gunzipped(page).toUtf8());
        // Closing writes out what is still buffered; groff opens the file by name and would
        // otherwise miss it.
        text.close();
        // -ww turns on all of groff's warnings and -z suppresses the formatted page, so anything
        // left on standard error is a complaint.
        const Run render =
            run(QStringLiteral("groff"), {"-man", "-Tutf8", "-ww", "-z", text.fileName()});
        QVERIFY2(render.exitCode == 0 && render.err.isEmpty(),
                 qPrintable(describe("groff (groff-base)", render)));
        // Both pages name the files the programs leave beside a document.
        const QString source = QString::fromUtf8(fileBytes(text.fileName()));
        // A man page writes a plain hyphen as "\-", and the backslash is doubled again for C++.
        QVERIFY2(source.contains(".trovela\\-backup") && source.contains(".trovela\\-tmp\\-"),
                 qPrintable(name));
    }
    const QString source = QString::fromUtf8(fileBytes(plain.filePath("trovela-cli.1")));
    const Run help = run(installed("bin/trovela-cli"), {"--help"});
    // Only the text after the heading is searched, so options listed before it are not taken for
    // commands.
    const QString commands = help.out.section(QStringLiteral("Subcommands:"), 1);
    // Exactly two spaces and then a word begin a command's line. The deeper indented rest of a
    // long description does not match, as its third character is a space.
    const auto names =
        QRegularExpression("^  (\\w+) ", QRegularExpression::MultilineOption).globalMatch(commands);
    int count = 0;
    for (auto it = names; it.hasNext(); ++count) {
        const QString name = it.next().captured(1);
        // The line breaks on both sides make the name match as a whole line, so a command is not
        // found inside a longer one.
        QVERIFY2(source.contains("\n.B trovela\\-cli " + name + "\n"),
                 qPrintable(name + ": not in the man page's synopsis"));
        // Each command's entry names what it takes: FILE, or build's JSON.
        QVERIFY2(source.contains(QRegularExpression("\n\\.BI " + name + " \" [A-Z]+\"\n")),
                 qPrintable(name + ": not among the man page's commands"));
    }
    // Should the layout of the help change, the pattern might match nothing and the loop would
    // pass without a single check. This lower bound prevents that.
    QVERIFY2(count >= 4, qPrintable(help.out));
}

void InstallTest::debianPackageHoldsTheTree() {
    // The package is made with these Debian tools, and Depends is worked out from the programs'
    // libraries, so on other systems the test is skipped instead of failing.
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            QSKIP(
                qPrintable(QStringLiteral("%1 is missing: the .deb is not built here").arg(tool)));
        }
    }
    QTemporaryDir output;
    const QString cpack = QStringLiteral(TROVELA_CPACK);
    // -B sends the package and the working files to the temporary folder, so the build folder gets
    // no package that a later run could pick up.
    const Run make =
        run(cpack, {"-G", "DEB", "--config",
                    QStringLiteral(TROVELA_BINARY_DIR "/CPackConfig.cmake"), "-B", output.path()});
    QVERIFY2(make.exitCode == 0, qPrintable(describe(cpack, make)));
    const QStringList packages = QDir(output.path()).entryList({"*.deb"}, QDir::Files);
    // Checked before front() is used, which needs a list that is not empty.
    QCOMPARE(packages.size(), 1);
    const QString deb = output.filePath(packages.front());
    // The architecture is asked of dpkg, so the expected name fits the machine, for example one
    // ending in _amd64.deb.
    QCOMPARE(packages.front(), QStringLiteral("trovela_" TROVELA_VERSION "_%1.deb")
                                   .arg(run("dpkg", {"--print-architecture"}).out.trimmed()));

    const Run contents = run(QStringLiteral("dpkg-deb"), {"-c", deb});
    QCOMPARE(contents.exitCode, 0);
    QStringList files;
    for (const QString& line : contents.out.split('\n', Qt::SkipEmptyParts)) {
        // The listing looks like that of tar: a line starting with "-" is a regular file and one
        // with "d" a folder. From a line ending in ./usr/bin/trovela-cli the part after ./usr/ is
        // kept, bin/trovela-cli, which is how expectedTree names it.
        if (line.startsWith('-')) {
            files << line.section(QStringLiteral("./usr/"), 1);
        }
        // Everything stands under /usr, readable by all.
        QVERIFY2(line.section(' ', -1).startsWith("./usr/") || line.endsWith(" ./"),
                 qPrintable(line));
        // Only these three modes pass, so a file writable by its group, a program with a set-user
        // bit or a symbolic link fails here.
        QVERIFY2(line.startsWith("drwxr-xr-x") || line.startsWith("-rw-r--r--") ||
                     line.startsWith("-rwxr-xr-x"),
                 qPrintable(line));
    }
    files.sort();
    // The same list as for the prefix, so the package and a plain install cannot drift apart.
    QCOMPARE(files, expectedTree());

    // The exit code is not looked at: if dpkg-deb fails, the text does not match what the checks
    // below expect.
    const auto field = [&](const char* name) {
        return run(QStringLiteral("dpkg-deb"), {"-f", deb, QString::fromLatin1(name)})
            .out.trimmed();
    };
    QCOMPARE(field("Package"), QStringLiteral("trovela"));
    QCOMPARE(field("Version"), QStringLiteral(TROVELA_VERSION));
    const QString depends = field("Depends");
    // The start of the pattern ties the name to the beginning of an entry in the list, and the end
    // demands a lowest version with it.
    QVERIFY2(depends.contains(QRegularExpression("(^|, )libc6 \\(>= ")), qPrintable(depends));
    if (TROVELA_GUI_BUILT) {
        QVERIFY2(depends.contains(QRegularExpression("(^|, )libqt6widgets6 \\(>= ")),
                 qPrintable(depends));
        QCOMPARE(field("Recommends"), QStringLiteral("qt6-translations-l10n"));
    }
    QCOMPARE(field("Maintainer"), QStringLiteral(TROVELA_PACKAGE_MAINTAINER));
    QCOMPARE(field("Section"), QStringLiteral("utils"));
    QVERIFY(!field("Description").isEmpty());

    // Every program binds its symbols at start-up, so its relocations can be read-only.
    QTemporaryDir unpacked;
    // Unpacks the files without installing the package, so no special rights are needed.
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {"-x", deb, unpacked.path()}).exitCode, 0);
    // These are the programs as packaged, not the copies in the prefix.
    for (const QString& program : filesUnder(unpacked.filePath("usr/bin"))) {
        const Run dynamic = run(QStringLiteral("readelf"), {"-d", unpacked.filePath("usr/bin/" + program)});
        QVERIFY2(dynamic.exitCode == 0 && dynamic.out.contains("BIND_NOW"),
                 qPrintable(describe("readelf -d " + program, dynamic)));
    }

    // This stands after all the other checks, because a skip ends the test and would leave out
    // whatever followed it.
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty()) {
        QSKIP("lintian is missing (tools/setup-machine.sh installs it)");
    }
    // Without this option lintian cuts short a tag that occurs often, and the message of a failure
    // would not show every place.
    const Run lint = run(QStringLiteral("lintian"), {"--no-tag-display-limit", deb});
    // Only errors and warnings count; lintian's milder remarks begin with other letters and are
    // let through.
    const auto faults = QRegularExpression("^[EW]: .*$", QRegularExpression::MultilineOption);
    QVERIFY2(!lint.out.contains(faults), qPrintable(describe("lintian", lint)));
    // Both codes are accepted, as the verdict rests on the tags searched for above; any other code
    // fails.
    QVERIFY2(lint.exitCode == 0 || lint.exitCode == 1, qPrintable(describe("lintian", lint)));
}

// Debian's changelog format from NEWS: a fixture with two releases, an item over
// two lines and a ";" that must not split it.
void InstallTest::changelogIsMadeFromNews() {
    QTemporaryDir folder;
    QFile news(folder.filePath("NEWS"));
    QVERIFY(news.open(QIODevice::WriteOnly));
    // The semicolon matters because CMake separates the elements of a list with it, so a script
    // that handles lines as a list would break the item in two there.
    news.write("The preface, which stays out.\n"
               "\n"
               "Trovela 2.0 (2027-03-01)\n"
               "\n"
               "- One change; over\n"
               "  two lines.\n"
               "- Another.\n"
               "\n"
               "Trovela 1.9 (2026-02-28)\n"
               "\n"
               "- The first.\n");
    // The text must be in the file before cmake reads it by name.
    news.close();
    const QString out = folder.filePath("changelog.gz");
    const Run make = run(QStringLiteral(TROVELA_CMAKE),
                         {"-DNEWS=" + news.fileName(), "-DMAINTAINER=A Packager <a@example.org>",
                          "-DGZIP=gzip", "-DOUTPUT=" + out, "-P",
                          sourceDir + "/desktop/make_changelog.cmake"});
    QVERIFY2(make.exitCode == 0, qPrintable(describe("make_changelog.cmake", make)));
    QVERIFY(isGzipNineN(fileBytes(out)));
    // The preface is gone, "- " has become "  * ", and a continued line is indented by four spaces
    // instead of two. The weekday is not in NEWS but follows from the date: 2027-03-01 is a Monday
    // and 2026-02-28 a Saturday.
    QCOMPARE(gunzipped(out), QStringLiteral("trovela (2.0) unstable; urgency=medium\n"
                                            "\n"
                                            "  * One change; over\n"
                                            "    two lines.\n"
                                            "  * Another.\n"
                                            "\n"
                                            " -- A Packager <a@example.org>  Mon, 01 Mar 2027 00:00:00 +0000\n"
                                            "\n"
                                            "trovela (1.9) unstable; urgency=medium\n"
                                            "\n"
                                            "  * The first.\n"
                                            "\n"
                                            " -- A Packager <a@example.org>  Sat, 28 Feb 2026 00:00:00 +0000\n"));
    // The installed one is this project's, newest release first.
    const QString installedLog = gunzipped(installed("share/doc/trovela/changelog.gz"));
    // The version comes from the build, so a version raised without an entry of its own at the top
    // of NEWS fails here.
    QVERIFY2(installedLog.startsWith("trovela (" TROVELA_VERSION ") unstable; urgency=medium\n"),
             qPrintable(installedLog));
    // The two spaces after the maintainer belong to the format: they separate the name and address
    // from the date.
    QVERIFY(installedLog.contains("\n -- " TROVELA_PACKAGE_MAINTAINER "  "));
}

// The copyright file in Debian's machine-readable form, its licence the LICENSE's.
void InstallTest::copyrightIsTheLicence() {
    const QString copyright = QString::fromUtf8(fileBytes(installed("share/doc/trovela/copyright")));
    QVERIFY(copyright.startsWith(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    const QString license = QString::fromUtf8(fileBytes(sourceDir + "/LICENSE"));
    QVERIFY(license.startsWith("MIT License\n\nCopyright 2026 Trovela developers\n\n"));
    // Drops the first paragraph, the one with Format, and keeps everything after the first empty
    // line.
    const QString files = copyright.section(QStringLiteral("\n\n"), 1);
    QVERIFY2(files.startsWith("Files: *\nCopyright: 2026 Trovela developers\nLicense: Expat\n"),
             qPrintable(copyright));
    // The paragraph's text, each line indented by one space and an empty line as ".".
    QString text;
    for (const QString& line : files.section('\n', 3).split('\n', Qt::SkipEmptyParts)) {
        // " ." becomes an empty line, and any other line loses its one leading space: "
        // Permission" turns into "Permission".
        text += (line == QLatin1String(" .") ? QString() : line.mid(1)) + '\n';
    }
    QCOMPARE(text, license.section(QStringLiteral("\n\n"), 2));
}

// A QCoreApplication is enough for these tests, so they run without a display.
QTEST_GUILESS_MAIN(InstallTest)
#include "install.moc"
