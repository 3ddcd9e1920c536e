#include "widgets/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace trovela {

namespace {

/// The catalogue of Qt's base module for a language, or nullptr for English.
const char* qtBaseCatalogue(char languageCode) {
    switch (languageCode) {
    case 'r':
        return "qtbase_ru";
    case 'f':
        return "qtbase_fr";
    default:
        return nullptr;
    }
}

} // namespace

void useQtTranslations(char languageCode) {
    // One for the whole program, whichever window chose the language last; owned by
    // the application.
    static QPointer<QTranslator> installed;
    static char installedCode = 'e';
    if (installed && installedCode == languageCode) {
        return;
    }
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    installedCode = languageCode;
    const char* catalogue = qtBaseCatalogue(languageCode);
    if (!catalogue) {
        return;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QString::fromLatin1(catalogue),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

} // namespace trovela
