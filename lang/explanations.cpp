/*
 * Turns the reason why an action was refused, or why a route ended, into a caption and a sentence
 * in the user's language. One constant table pairs each reason with both texts. The two public
 * functions differ in the arguments they bring: one turns whole numbers into strings, the other
 * passes on a ready string. Both then go through filled, which finds the row, picks the language
 * and has the arguments put into the sentence. Nothing is kept between calls, so they may come in
 * any order.
 */
#include "lang/explanations.h"

#include "lang/ui_texts.h"
#include "waypoint/checker.h"

#include <string_view>
#include <vector>

namespace trovela {

namespace {

// Rows are found by key and not by position, so their order is free. A new Explanation needs a row
// here, or filled returns an empty caption and an empty body for it.
struct ExplanationRow {
    Explanation key;
    // Copied out as it stands: filled does not pass it through fillTemplate, so a %1 written here
    // would stay unreplaced.
    LanguageTexts caption;
    // The number after % is the place in the caller's argument list, not the place in the
    // sentence, so a translation may name %2 before %1.
    LanguageTexts body;
};

// Texts stand in the order Russian, English, French, here and in the rows. Five rows share this
// caption, so a change to it shows in every refusal to add a link.
constexpr LanguageTexts addLinkCaption = {"Добавление связи", "Add link", "Ajout d'un lien"};
constexpr LanguageTexts deleteCaption = {"Удаление точки", "Delete point", "Suppression du point"};
// Shared by NoLinkFrom and NoLinkBetween, which differ in their bodies only.
constexpr LanguageTexts deleteLinkCaption = {"Удаление связи", "Delete link",
                                             "Suppression de liens"};
constexpr LanguageTexts addCaption = {"Добавление точки", "Add", "Ajout d'un point"};
constexpr LanguageTexts saveCaption = {"Запись", "Save", "Enregistrement"};
constexpr LanguageTexts undoCaption = {"Отмена", "Undo", "Annulation"};
constexpr LanguageTexts redoCaption = {"Повтор", "Redo", "Rétablissement"};
// Shared by the four rows that tell why a route ended.
constexpr LanguageTexts routeCaption = {"Маршрут", "Route", "Parcours"};
constexpr LanguageTexts openCaption = {"Открытие файла", "Open", "Ouverture"};

// The placeholders of a body fix which numbers the caller must give, and in which order.
// LinkBackExists with 3 and 7 reads "Point 7 already has a link back to point 3", and NoSuchPoint
// takes the last index, not the count: a file of 58 points needs 57 as its %2.
constexpr ExplanationRow rows[] = {
    {Explanation::OnlyPoint, deleteCaption,
     {"Точка %1 — единственная точка файла: файл без точек нельзя было бы дополнить.",
      "Point %1 is the file's only point: a file without points could never grow again.",
      "Le point %1 est le seul point du fichier : un fichier sans point ne pourrait plus "
      "grandir."}},
    {Explanation::LinkToItself, addLinkCaption,
     {"Связь не может вести из точки %1 в неё саму.", "A link cannot lead from point %1 to itself.",
      "Un lien ne peut pas mener du point %1 à lui-même."}},
    {Explanation::LinkExists, addLinkCaption,
     {"Связь из точки %1 в точку %2 уже есть.", "Point %1 already has a link to point %2.",
      "Le point %1 a déjà un lien vers le point %2."}},
    {Explanation::LinkBackExists, addLinkCaption,
     {"Связь обратно, из точки %2 в точку %1, уже есть: ни одна связь не добавлена.",
      "Point %2 already has a link back to point %1: no link was added.",
      "Le point %2 a déjà un lien de retour vers le point %1 : aucun lien n'a été ajouté."}},
    {Explanation::NoSuchPoint, addLinkCaption,
     {"Точки %1 нет: в файле точки от 0 до %2.", "There is no point %1: the file holds points 0 to %2.",
      "Il n'y a pas de point %1 : le fichier contient les points 0 à %2."}},
    {Explanation::NoDistance, addLinkCaption,
     {"Точки %1 и %2 слишком далеко друг от друга: расстояние не записать.",
      "Points %1 and %2 lie too far apart for their distance to be written.",
      "Les points %1 et %2 sont trop éloignés pour que leur distance soit écrite."}},
    {Explanation::NoLinkFrom, deleteLinkCaption,
     {"Из точки %1 в точку %2 нет связи: ничего не удалено.",
      "Point %1 has no link to point %2: nothing was deleted.",
      "Le point %1 n'a aucun lien vers le point %2 : rien n'a été supprimé."}},
    {Explanation::NoLinkBetween, deleteLinkCaption,
     {"Между точками %1 и %2 нет связи: ничего не удалено.",
      "There is no link between point %1 and point %2: nothing was deleted.",
      "Il n'y a aucun lien entre le point %1 et le point %2 : rien n'a été supprimé."}},
    {Explanation::FileFull, addCaption,
     {"В файле уже %1 точек, больше быть не может: точка не добавлена.",
      "The file already holds %1 points, the most it can: no point was added.",
      "Le fichier contient déjà %1 points, le plus possible : aucun point n'a été ajouté."}},
    {Explanation::FileGone, saveCaption,
     {"Файла больше нет (он удалён или заменён не файлом): ничего не записано. Верните файл на "
      "место, чтобы продолжить.",
      "The file is gone (deleted, or replaced by something that is no file): nothing was "
      "written. Put the file back to go on.",
      "Le fichier n'existe plus (supprimé, ou remplacé par autre chose qu'un fichier) : rien n'a "
      "été écrit. Remettez le fichier en place pour continuer."}},
    {Explanation::UndoRefused, undoCaption,
     {"Шаг не отменён: файл был изменён другой программой и прочитан заново. История правок "
      "очищена.",
      "The step was not taken back: the file was changed by another program and has been "
      "read again. The history has been cleared.",
      "L'étape n'a pas été annulée : le fichier a été modifié par un autre programme et a été "
      "relu. L'historique a été effacé."}},
    {Explanation::RedoRefused, redoCaption,
     {"Шаг не повторён: файл был изменён другой программой и прочитан заново. История правок "
      "очищена.",
      "The step was not made again: the file was changed by another program and has been "
      "read again. The history has been cleared.",
      "L'étape n'a pas été rétablie : le fichier a été modifié par un autre programme et a "
      "été relu. L'historique a été effacé."}},
    {Explanation::RouteEndedDeleted, routeCaption,
     {"Маршрут закончен: его последняя точка %1 удалена.",
      "The route has ended: its last point, %1, was deleted.",
      "Le parcours est terminé : son dernier point, %1, a été supprimé."}},
    {Explanation::RouteEndedLinkAdded, routeCaption,
     {"Маршрут закончен на точке %1: из неё добавлена связь.",
      "The route has ended at point %1: a link was added from it.",
      "Le parcours s'arrête au point %1 : un lien en a été ajouté."}},
    {Explanation::RouteEndedLinkDeleted, routeCaption,
     {"Маршрут закончен на точке %1: её связь удалена.",
      "The route has ended at point %1: a link of it was deleted.",
      "Le parcours s'arrête au point %1 : un de ses liens a été supprimé."}},
    {Explanation::RouteEndedUndo, routeCaption,
     {"Маршрут закончен: его начало отменено.", "The route has ended: its Start was taken back.",
      "Le parcours est terminé : son départ a été annulé."}},
    {Explanation::NotOpened, openCaption,
     {"Файл не открыт: %1.", "The file was not opened: %1.", "Le fichier n'a pas été ouvert : %1."}},
};

// Gives an empty view instead of failing when forCode has no text for the code.
std::string_view textIn(const LanguageTexts& texts, char code) {
    return texts.forCode(code).value_or(std::string_view{});
}

// Searches the rows from the top and builds the result from the first one with this key. Caption
// and body are picked with the same code, so they come in the same language.
ExplainedText filled(Explanation explanation, char code, const std::vector<std::string>& arguments) {
    for (const auto& row : rows) {
        if (row.key == explanation) {
            return {std::string(textIn(row.caption, code)),
                    fillTemplate(textIn(row.body, code), arguments)};
        }
    }
    // Reached only when no row has the key.
    return {};
}

} // namespace

// The order of numbers decides what they mean: the first replaces %1, the second %2. A reason
// whose texts have no placeholder, such as FileGone, needs none, which the default empty list
// allows.
ExplainedText explanationText(Explanation explanation, char code,
                              std::initializer_list<std::int64_t> numbers) {
    std::vector<std::string> arguments;
    for (const std::int64_t number : numbers) {
        // Plain decimal digits without grouping; a negative number keeps its minus sign, so a
        // requested index of -1 is named as -1.
        arguments.push_back(std::to_string(number));
    }
    return filled(explanation, code, arguments);
}

// Separate from explanationText because that one accepts whole numbers only, while %1 is a string
// here. The row's body puts a full stop after %1, so a reason that ends with its own would show
// two.
ExplainedText notOpenedText(char code, const std::string& reason) {
    return filled(Explanation::NotOpened, code, {reason});
}

} // namespace trovela
