#include "lang/ui_texts.h"

namespace trovela {

namespace {

struct Texts {
    std::string_view russian, english, french;
};

std::string_view pick(const Texts& texts, char languageCode) {
    switch (languageCode) {
    case 'r':
        return texts.russian;
    case 'f':
        return texts.french;
    default:
        return texts.english;
    }
}

// ----- location list and proximity search
constexpr Texts pointNotFound{"Точка не найдена", "Point not found", "Introuvable"};
constexpr Texts openLocationFile{"Загрузить файл локаций Kolbrante'а",
                                 "Open Kolbrante's location file", "Ouvrir fichier de position"};

} // namespace

std::string_view messageText(Message message, char languageCode) {
    switch (message) {
    case Message::PointNotFound:
        return pick(pointNotFound, languageCode);
    }
    return {};
}

std::string_view dialogTitle(DialogTitle dialog, char languageCode) {
    switch (dialog) {
    case DialogTitle::OpenLocationFile:
        return pick(openLocationFile, languageCode);
    }
    return {};
}

} // namespace trovela
