// trovela-cli add against the window: the same points typed into the window and
// added one by one must leave the same bytes as the tool, placeholders included.

#include "support/message_boxes.h"
#include "support/window_fixtures.h"
#include "tools/generators/checkbin_generator.h"
#include "widgets/path_text.h"

#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using namespace trovela;
using namespace trovela::test;

// Adds the same points to two copies of one generated file, through the window's boxes and buttons
// and through a trovela-cli process, then compares the files byte for byte. Each data row holds
// the tool's type name, the matching option button and the points as "x,y,z" text, which goes
// whole to the tool and split at the commas into the window. The window takes one Add for a point,
// the tool takes all points in a single run.
class CliAddAgainstWindow : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        defaultReplaceOptions().flush = false;
        // The default locale belongs to the whole process. QTest calls init before each data row
        // and cleanup after it, so no row inherits the locale of another.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void sameBytes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typeOption");
        QTest::addColumn<QStringList>("points");
        QTest::newRow("bars route, back and forth")
            << "bars"
            << "Option4" << QStringList{"-5.5,0,12", "100.25,-3,7", "-2600,2,2", "0.1,0.2,0.3"};
        QTest::newRow("pedestrian Start and End")
            << "pedestrian"
            << "Option5" << QStringList{"2600,1,1", "-1.5,-2,3"};
        QTest::newRow("techno, nine characters")
            << "techno"
            << "Option6" << QStringList{"-2499.125,-12.5,1234.567", "1999.999,0.001,-0.5"};
        QTest::newRow("N.P. points") << "np"
                                     << "Option7" << QStringList{"12,1,1", "-2000,0,0"};
    }

    void sameBytes() {
        QFETCH(QString, type);
        QFETCH(QString, typeOption);
        QFETCH(QStringList, points);
        GeneratorOptions options;
        options.points = 40;
        options.seed = 5;
        const Bytes original = generateCheckBin(options);

        WindowFixture f;
        const auto viaWindow = f.files.write("window.bin", original);
        const auto viaCli = f.files.write("cli.bin", original);

        f.open(viaWindow);
        clickOption(f.window, typeOption);
        for (int i = 0; i < points.size(); ++i) {
            const QStringList xyz = points[i].split(',');
            f.typeCoordinates(xyz[0], xyz[1], xyz[2]);
            // Option3 closes the route, so it is chosen just before the last Add; N.P. points form
            // no route and skip it.
            if (type != "np" && i + 1 == points.size()) {
                clickOption(f.window, "Option3");
            }
            MessageBoxCloser closer;
            QTest::mouseClick(f.get<QPushButton>("Command2"), Qt::LeftButton);
        }

        QStringList arguments{"add", pathToQString(viaCli), "--type", type};
        for (const auto& p : points) {
            arguments << "--point" << p;
        }
        QProcess process;
        process.start(QStringLiteral(TROVELA_BINARY_DIR "/cli/trovela-cli"), arguments);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput().count('\n'), points.size());

        const Bytes window = readBytes(viaWindow);
        // A point takes 30 bytes and a link 8. A route has one link at each end and two at each
        // point between: four points add 120 + 8 * 6 = 168 bytes, two N.P. points just 60.
        QCOMPARE(window.size(), original.size() + 30 * points.size() +
                                    (type == "np" ? 0 : 8 * (2 * points.size() - 2)));
        QCOMPARE(readBytes(viaCli), window);
    }
};

QTEST_MAIN(CliAddAgainstWindow)
#include "cli_add.moc"
