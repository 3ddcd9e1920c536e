#include "lang/ui_texts.h"

namespace trovela {

// ----- messages and dialog texts shown by the editing actions

namespace {

struct MessageTexts {
    Message message;
    std::string_view russian, english, french;
};

// The dialog's French texts are the English ones.
constexpr MessageTexts messageTable[] = {
    {Message::NpHeldBody, "Пожалуйста, задайте другой номер.", "Put another number, please.",
     "Utilisez un autre numero."},
    {Message::NpHeldCaption, "Точка уже существует", "Point is exist", "Parcours deja utilise"},
    {Message::NpSavedCaption, "Точка записана", "Ok", "Ok"},
    {Message::VvodCaption, "Ввод значения", "Ввод значения", "Ввод значения"},
    {Message::VvodPrompt, "Введите новый номер точки назначения:",
     "Enter new number of arrival point:", "Enter new number of arrival point:"},
    {Message::VvodOk, "OK", "OK", "OK"},
    {Message::VvodCancel, "Отмена", "Cancel", "Cancel"},
};

} // namespace

std::string_view messageText(Message message, char languageCode) {
    for (const auto& texts : messageTable) {
        if (texts.message == message) {
            switch (languageCode) {
            case 'r':
                return texts.russian;
            case 'f':
                return texts.french;
            default:
                return texts.english;
            }
        }
    }
    return {};
}

} // namespace trovela
