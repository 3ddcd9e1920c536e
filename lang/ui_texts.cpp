/*
 * Holds the interface's texts in Russian, English and French and picks one by a key and a
 * one-letter language code. Most lookups run the same way: a public function passes its table to
 * lookUp, which finds the row and lets textOf take the column through LanguageTexts::forCode.
 * Overloads that take numbers send the found text on through withNumbers, while control captions
 * and tooltips are handed out together as a list. A text that is absent in a language normally
 * becomes an empty one, but textsForLanguage skips it and findingText reports it as absent. The
 * tables are constant and nothing else is shared, so the functions can be called in any order.
 */
#include "lang/ui_texts.h"

#include <string>

namespace trovela {

// The one place where a code is turned into a column; the rest of the code goes through it, apart
// from the Russian tooltips, which are read directly. The result is empty when the row has no text
// in that language, and each caller decides what that means.
std::optional<std::string_view> LanguageTexts::forCode(char code) const {
    // Codes are compared exactly and in lower case, so 'R' is not Russian but falls through to
    // English, as does a code that is not known.
    switch (code) {
    case 'r':
        return russian;
    case 'f':
        return french;
    default:
        // English doubles as the fallback for unknown codes. It can itself be absent, as in the
        // rows of findingRows, so even this branch may return nullopt.
        return english;
    }
}

namespace {

// Columns: Russian, English, French. The French texts keep the letters "й" and "Й"
// that stand for accented letters; " Milieu(s)" and " A propos de..." begin with a
// space, and the English spellings are kept as they are.
constexpr ControlText languageRows[] = {
    {"Label2", TextProperty::Caption, {"Всего точек", "Sum of points", "Nombre total"}},
    {"Label7", TextProperty::Caption, {"Порядковый номер", "Point number", "Point courant"}},
    {"Label6", TextProperty::Caption, {"Н.Т.", "N.P.", "NdP"}},
    {"Label10", TextProperty::Caption, {"Тип", "Type", "Type"}},
    {"Label11", TextProperty::Caption, {"Путь", "Way", "Йtape(s)"}},
    {"Label13", TextProperty::Caption, {"Изм.", "Edit", "Editer"}},
    {"Label14", TextProperty::Caption, {"Расстояние", "Distance", "Distance"}},
    {"Label15", TextProperty::Caption, {"Сохр.", "Save", "Enreg."}},
    {"Command1", TextProperty::Caption, {"Перейти на точку", "Go to point", "Aller au point"}},
    {"Command3", TextProperty::Caption, {"Найти точку", "Find point", "Chercher un NdP"}},
    {"Command4", TextProperty::Caption, {"Найти тип точки", "Find type point", "Chercher un type"}},
    {"Label20",
     TextProperty::Caption,
     {"Список координат:", "List of coordinats:", "Liste des positions:"}},
    {"Command2", TextProperty::Caption, {"Добавить", "Add point!", "Insйrer parcours!"}},
    {"Command6", TextProperty::Caption, {"Найти", "Find", "Rechercher"}},
    {"Label19",
     TextProperty::Caption,
     {"Диапазон поиска", "Range of search", "Tolйrance de la recherche"}},
    {"Frame7", TextProperty::Caption, {"Позиция точки", "Position of point", "Йtapes du parcours"}},
    {"Frame10",
     TextProperty::Caption,
     {"Позиция точки", "Position of point", "Йtapes du parcours"}},
    {"Frame11", TextProperty::Caption, {"Тип точки", "Type of point", "Type de parcours"}},
    {"Option4", TextProperty::Caption, {"Для баров и т.п.", "For bars e.t.c", "Bars et autres"}},
    {"Option5", TextProperty::Caption, {"Пешеходная", "Pedestrian point", "Parcours piйton"}},
    {"Option6", TextProperty::Caption, {"Техно-точка", "Techno-point", "Parcours machine"}},
    {"Option1", TextProperty::Caption, {"Начальная", "Start", "Dйpare"}},
    {"Option2", TextProperty::Caption, {"Промежуточная", "Middle", " Milieu(s)"}},
    {"Option3", TextProperty::Caption, {"Конечная", "Finish", "Dernier"}},
    {"file", TextProperty::Caption, {"Файл", "File", "Fichier"}},
    {"help", TextProperty::Caption, {"Помощь", "Help", "Aides"}},
    {"open1",
     TextProperty::Caption,
     {"Открыть check.bin", "Open check.bin", "Ouvrir un check.bin"}},
    {"otkl",
     TextProperty::Caption,
     {"Открыть location file", "Open location file", "Ouvrir fichier de position"}},
    {"opr", TextProperty::Caption, {"О программе...", "About...", " A propos de..."}},
    {"view", TextProperty::Caption, {"Вид", "View", "Affichage"}},
    {"mapItem", TextProperty::Caption, {"Карта", "Map", "Carte"}},
    {"edit", TextProperty::Caption, {"Правка", "Edit", "Édition"}},
    {"deletePoint", TextProperty::Caption, {"Удалить точку", "Delete point", "Supprimer le point"}},
    {"addLink", TextProperty::Caption, {"Добавить связь…", "Add link…", "Ajouter un lien…"}},
    {"deleteLinks", TextProperty::Caption,
     {"Удалить связь…", "Delete link…", "Supprimer un lien…"}},
    {"movePoint",
     TextProperty::Caption,
     {"Переместить точку…", "Move point…", "Déplacer le point…"}},
    {"endRoute", TextProperty::Caption,
     {"Закончить маршрут здесь", "End route here", "Terminer le parcours ici"}},
    {"Command10", TextProperty::Tooltip, {std::nullopt, "Save", "Enreg."}},
    {"Command7", TextProperty::Tooltip, {std::nullopt, "Save", "Enreg."}},
    {"Command8", TextProperty::Tooltip, {std::nullopt, "Save", "Enreg."}},
    {"Command9", TextProperty::Tooltip, {std::nullopt, "Save", "Enreg."}},
    {"Command2", TextProperty::Tooltip, {std::nullopt, "Add point", "Insйrer le parcours!"}},
    {"Command6", TextProperty::Tooltip, {std::nullopt, "Find point", "Rechercher un parcours"}},
};

// Kept apart from languageRows, where the same six tooltips have nullopt in the Russian column. As
// a result languageTable does not show these texts, and only textsForLanguage adds them. Each row
// must have its Russian text, because that function reads it without a check; the other two
// columns are not read.
constexpr ControlText russianTooltipRows[] = {
    {"Command10", TextProperty::Tooltip, {"Сохранить значение", std::nullopt, std::nullopt}},
    {"Command7", TextProperty::Tooltip, {"Сохранить значение Н.Т.", std::nullopt, std::nullopt}},
    {"Command8", TextProperty::Tooltip, {"Сохранить значение Z", std::nullopt, std::nullopt}},
    {"Command9", TextProperty::Tooltip, {"Сохранить значение Y", std::nullopt, std::nullopt}},
    {"Command2", TextProperty::Tooltip, {"Добавить точку", std::nullopt, std::nullopt}},
    {"Command6", TextProperty::Tooltip, {"Найти точку", std::nullopt, std::nullopt}},
};

// A row of a table looked up by one key: a message, a dialog or a map text.
template <typename Key> struct KeyedTexts {
    // Must be unique within its table: lookUp stops at the first match, so a second row with the
    // same key would never be reached.
    Key key;
    // Columns in the order Russian, English, French. They are filled by position, so a swap
    // compiles without complaint.
    LanguageTexts texts;
};

// Every row has all three languages, so a lookup that finds its key gives a real text for any
// code. Some bodies hold marks: in DeletePointBody %1 is the point and %2 the number of links that
// go with it. A translation may place the marks freely but must keep their numbers, since the
// caller passes one list of values for all languages.
constexpr KeyedTexts<Message> messageRows[] = {
    {Message::NpHeldBody,
     {"Пожалуйста, задайте другой номер.", "Put another number, please.",
      "Utilisez un autre numero."}},
    {Message::NpHeldCaption, {"Точка уже существует", "Point is exist", "Parcours deja utilise"}},
    {Message::NpSavedCaption, {"Точка записана", "Ok", "Ok"}},
    {Message::NpNotFound, {"Н.Т не найдена", "N.P. not found", "Introuvable"}},
    {Message::PointNotFound, {"Точка не найдена", "Point not found", "Introuvable"}},
    // Russian whatever the interface language.
    {Message::RouteCreated, {"Маршрут создан.", "Маршрут создан.", "Маршрут создан."}},
    // Texts of this program's own: the French ones with their accents.
    {Message::FileChangedCaption, {"Файл изменён", "File changed", "Fichier modifié"}},
    {Message::FileChangedBody,
     {"Файл был изменён другой программой и прочитан заново.",
      "The file was changed by another program and has been read again.",
      "Le fichier a été modifié par un autre programme et a été relu."}},
    {Message::FileUnreadableBody,
     {"Файл был изменён другой программой, и его больше нельзя просматривать.",
      "The file was changed by another program and can no longer be browsed.",
      "Le fichier a été modifié par un autre programme et ne peut plus être parcouru."}},
    {Message::FileLockedCaption, {"Файл занят", "File locked", "Fichier verrouillé"}},
    {Message::FileLockedBody,
     {"Другая программа, изменяющая этот файл, держала его блокировку дольше %1 с. Ничего не "
      "записано.",
      "Another program writing this file held its lock for longer than %1 s. Nothing was "
      "written.",
      "Un autre programme qui écrit ce fichier en a gardé le verrou plus de %1 s. Rien n'a été "
      "écrit."}},
    {Message::FileGoneBody,
     {"Файла больше нет: отменять нечего.", "The file no longer exists: there is nothing to undo.",
      "Le fichier n'existe plus : il n'y a rien à annuler."}},
    {Message::LinkLimitCaption, {"Добавление связи", "Add link", "Ajout d'un lien"}},
    {Message::LinkLimitBody,
     {"У точки %1 уже 255 связей, больше у точки быть не может.",
      "Point %1 already has 255 links, the most a point can have.",
      "Le point %1 a déjà 255 liens, le plus qu'un point puisse avoir."}},
    {Message::DeletePointCaption, {"Удаление точки", "Delete point", "Suppression du point"}},
    {Message::DeletePointBody,
     {"Удалить точку %1?\nСвязей из других точек в неё, которые будут удалены вместе с ней: %2.",
      "Delete point %1?\nLinks from other points into it that go with it: %2.",
      "Supprimer le point %1 ?\nLiens d'autres points vers lui, supprimés avec lui : %2."}},
    {Message::MovePointCaption, {"Перемещение точки", "Move point", "Déplacement du point"}},
    {Message::MoveNotFloat32Body,
     {"Точка %1 не перемещена: X, Y и Z должны быть конечными числами в пределах float32.",
      "Point %1 was not moved: X, Y and Z must be finite numbers within float32's range.",
      "Le point %1 n'a pas été déplacé : X, Y et Z doivent être des nombres finis dans les "
      "limites d'un float32."}},
    {Message::MoveDistanceBody,
     {"Точка не перемещена: расстояние от точки %1 до точки %2 не поместилось бы в float32.",
      "The point was not moved: the distance from point %1 to point %2 would not fit a float32.",
      "Le point n'a pas été déplacé : la distance du point %1 au point %2 ne tiendrait pas "
      "dans un float32."}},
};

// Serves both as the whole label when no edit is named and as the start of a longer one. It has no
// trailing space, because historyItemText puts the space in itself.
constexpr LanguageTexts undoVerb = {"Отменить", "Undo", "Annuler"};
// Combined with the same editRows texts as undoVerb, so the wording of an edit has to read well
// after either verb, for instance "Undo link of point 4" and "Redo link of point 4".
constexpr LanguageTexts redoVerb = {"Повторить", "Redo", "Rétablir"};

// What an edit did, after the verb of Undo or Redo; %1 stands for the point's index.
constexpr KeyedTexts<EditKind> editRows[] = {
    {EditKind::Y, {"изменение Y точки %1", "Y of point %1", "la modification de Y du point %1"}},
    {EditKind::Z, {"изменение Z точки %1", "Z of point %1", "la modification de Z du point %1"}},
    {EditKind::Np,
     {"изменение Н.Т. точки %1", "N.P. of point %1", "la modification du NdP du point %1"}},
    {EditKind::Nen,
     {"изменение полей nen точки %1", "nen fields of point %1",
      "la modification des champs nen du point %1"}},
    {EditKind::LinkTarget,
     {"изменение цели связи точки %1", "link target of point %1",
      "la nouvelle cible d'un lien du point %1"}},
    {EditKind::LinkRow,
     {"изменение связи точки %1", "link of point %1", "la modification d'un lien du point %1"}},
    {EditKind::Add, {"добавление точки %1", "Add of point %1", "l'ajout du point %1"}},
    {EditKind::DeletePoint,
     {"удаление точки %1", "deletion of point %1", "la suppression du point %1"}},
    {EditKind::AddLink,
     {"новую связь точки %1", "new link of point %1", "le nouveau lien du point %1"}},
    {EditKind::DeleteLink,
     {"удаление связи точки %1", "link deletion of point %1",
      "la suppression d'un lien du point %1"}},
    {EditKind::DeletePoints,
     {"удаление выбранных точек с точки %1", "deletion of the selected points from point %1",
      "la suppression des points choisis à partir du point %1"}},
    {EditKind::PointsY,
     {"изменение Y выбранных точек с точки %1", "Y of the selected points from point %1",
      "la modification de Y des points choisis à partir du point %1"}},
    {EditKind::DeleteLinksAmong,
     {"удаление связей между выбранными точками с точки %1",
      "deletion of the links among the selected points from point %1",
      "la suppression des liens entre les points choisis à partir du point %1"}},
    {EditKind::LinksTwoWay,
     {"двусторонние связи выбранных точек с точки %1",
      "two-way links of the selected points from point %1",
      "les liens à double sens des points choisis à partir du point %1"}},
    {EditKind::MovePoint,
     {"перемещение точки %1", "Move of point %1", "le déplacement du point %1"}},
    {EditKind::Fix,
     {"исправление у точки %1", "fix at point %1", "la correction au point %1"}},
    {EditKind::EndRoute,
     {"конец маршрута у точки %1", "end of route at point %1", "la fin du parcours au point %1"}},
    {EditKind::JoinRoute,
     {"соединение маршрута с точкой %1", "join of the route to point %1",
      "la jonction du parcours au point %1"}},
};

// Wording of the edit dialogs. The two prompts hold %1 for the point's index and need the editText
// overload that takes numbers; the other rows have no marks and can be used as they are.
constexpr KeyedTexts<EditText> editTextRows[] = {
    {EditText::DeleteButton, {"Удалить", "Delete", "Supprimer"}},
    {EditText::Cancel, {"Отмена", "Cancel", "Annuler"}},
    {EditText::AddLinkTitle, {"Добавить связь", "Add link", "Ajouter un lien"}},
    {EditText::AddLinkPrompt,
     {"Связь из точки %1 в точку:", "Link from point %1 to point:",
      "Lien du point %1 vers le point :"}},
    {EditText::BothWays, {"В обе стороны", "Both ways", "Dans les deux sens"}},
    {EditText::DeleteLink, {"Удалить связь", "Delete link", "Supprimer le lien"}},
    {EditText::MovePointTitle, {"Переместить точку", "Move point", "Déplacer le point"}},
    {EditText::MovePointPrompt,
     {"Новые координаты точки %1:", "New coordinates of point %1:",
      "Nouvelles coordonnées du point %1 :"}},
    {EditText::KeepDistances,
     {"Сохранить расстояния связей", "Keep the links' distances",
      "Garder les distances des liens"}},
};

// These titles hold no marks, which is why dialogTitle has no overload with numbers.
constexpr KeyedTexts<Dialog> dialogRows[] = {
    {Dialog::OpenCheckBin, {"Загрузить файл check.bin", "Open check.bin", "Ouvrir un check.bin"}},
    {Dialog::OpenLocationFile,
     {"Загрузить файл локаций Kolbrante'а", "Open Kolbrante's location file",
      "Ouvrir fichier de position"}},
};

// The French column repeats the English text, so codes 'f' and 'e' give the same prompt. The
// column is still filled in, as a nullopt there would turn into an empty prompt in textOf.
constexpr LanguageTexts vvodPrompt = {
    "Введите новый номер точки назначения:", "Enter new number of arrival point:",
    "Enter new number of arrival point:"};
// Separate from EditText::Cancel, whose French text is "Annuler" while this one stays "Cancel".
// Merging the two would change what French users see here.
constexpr LanguageTexts vvodCancel = {"Отмена", "Cancel", "Cancel"};

// The trailing space in each language is needed: aboutTexts appends the program's title directly
// after it.
constexpr LanguageTexts aboutCaptionPrefix = {"О программе ", "About ", "A propos de "};
// Ends in a space for the same reason as the caption prefix, since the major number follows at
// once.
constexpr LanguageTexts aboutVersionWord = {"Версия ", "Version ", "Version "};
// Fixed texts that name the program; the Russian spelling is kept as it is.
constexpr LanguageTexts aboutDescription = {
    "Trovela - редактор и просмоторщик check.bin файлов игры MAFIA.",
    "Trovela - Reader-Editor check.bin files of MAFIA.",
    "Trovela - Editeur de fichier check.bin de MAFIA."};

// For callers that need some text in every case. An absent language becomes an empty view, so the
// caller can no longer tell "no text" from "empty text"; where that difference matters, call
// forCode instead, as findingText does.
std::string_view textOf(const LanguageTexts& texts, char code) {
    return texts.forCode(code).value_or(std::string_view{});
}

// The text of the row with this key in a language; empty for a key the table lacks.
template <typename Key, std::size_t count>
std::string_view lookUp(const KeyedTexts<Key> (&rows)[count], Key key, char code) {
    // Rows are tried from the top and the first match wins, so a table needs no sorting and its
    // rows can be moved freely as long as keys are not repeated. The array's length is deduced
    // from the argument, so adding a row needs no count to be updated.
    for (const auto& row : rows) {
        if (row.key == key) {
            // Returns even when this row lacks the language; the result is then empty and no later
            // row is tried.
            return textOf(row.texts, code);
        }
    }
    // Reached when a new enum value has been given no row. It compiles and gives no error at run
    // time, and the user simply sees a blank text, so a new key and its row should be added
    // together.
    return {};
}

} // namespace

// The names of the types of pointTypeTable, in its order. The four without a name carry
// the code's two bytes in file order, in hex.
const std::array<LanguageTexts, pointTypeCount> typeTexts = {{
    {"Пешеходная точка", "Pedestrian point", "Parcours pieton"},
    {"Точки на остановках метро", "Points on metro stops", "Point d'arret de metro"},
    {"Фанарные столбы?", "Lamppost?", "Lampadaire?"},
    {"Точка верного пути", "Poin of right way", "Parcours cote droit"},
    {"Деревья, столбы?", "Trees, posts?", "Arbres, poteaux?"},
    {"Пути метро, трамваев, самолётов", "Ways of metro, trams, airplanes",
      "Parcours d'avion, tram, mйtro"},
    {"0410", "0410", "0410"},
    {"0418", "0418", "0418"},
    {"0480", "0480", "0480"},
    {"Трамвайные остановки", "Tram stop", "Point d'arret de tram"},
    {"0810", "0810", "0810"},
    {"Миссионная точка...", "Mission point...", "Parcours de mission..."},
    {"Миссионная точка...", "Mission point...", "Parcours de mission..."},
}};

// A view of the raw table with all three columns and the nullopt gaps still in it. It leaves out
// russianTooltipRows, so a caller that wants what is to be shown in one language should use
// textsForLanguage.
std::span<const ControlText> languageTable() {
    return languageRows;
}

// Builds a flat list of what to set on which control for one language. The order is that of
// languageRows, with the Russian tooltips last. A control can occur twice, once for its caption
// and once for its tooltip, as Command2 does, so entries are told apart by control and property
// together.
std::vector<AppliedText> textsForLanguage(char code) {
    std::vector<AppliedText> texts;
    for (const auto& row : languageRows) {
        // Tests whether a text is present, not whether it has characters. For 'r' this drops the
        // six tooltip rows at the end of languageRows; for English and French no row is dropped.
        if (auto text = row.texts.forCode(code)) {
            texts.push_back({row.control, row.property, *text});
        }
    }
    // Fills exactly the gaps that the loop above left for Russian. Without the condition, the
    // other languages would get a second, Russian entry for the same tooltips, placed after their
    // own.
    if (code == 'r') {
        for (const auto& row : russianTooltipRows) {
            // Dereferences the Russian text unchecked, which holds only while each row of
            // russianTooltipRows has one; a nullopt there would be undefined behaviour.
            texts.push_back({row.control, row.property, *row.texts.russian});
        }
    }
    return texts;
}

// The index is a position in typeTexts and thus in pointTypeTable, whose order it follows, not the
// type's code. Index 6, for example, gives "0410" in every language. The last two entries share
// one text, so a text cannot always be turned back into its index.
std::string_view typeSearchText(std::size_t index, char code) {
    // An index past the end gives an empty text. The index is unsigned, so a negative number
    // converted to it becomes huge and is caught here too.
    if (index >= typeTexts.size()) {
        return {};
    }
    return textOf(typeTexts[index], code);
}

// Gives the text with its marks still in place. Use it directly for messages without numbers, and
// the overload with a list for those that contain %1 or %2.
std::string_view messageText(Message message, char code) {
    return lookUp(messageRows, message, code);
}

namespace {

// Shared by the overloads that take numbers. It returns a new string, because the table's text is
// constant and cannot be filled in place.
std::string withNumbers(std::string_view text, std::initializer_list<std::int64_t> numbers) {
    std::vector<std::string> arguments;
    // Keeps the order of the list, so the callers' first number belongs to %1 and the second to
    // %2, whatever order the marks have in a given translation.
    for (const std::int64_t number : numbers) {
        // Plain decimal digits in every language, with no grouping: 12000 becomes "12000".
        arguments.push_back(std::to_string(number));
    }
    return fillTemplate(text, arguments);
}

} // namespace

// Looks the text up first and fills it afterwards, so one list of numbers serves all languages.
// LinkLimitBody with 'e' and {7} gives "Point 7 already has 255 links, the most a point can have."
std::string messageText(Message message, char code, std::initializer_list<std::int64_t> numbers) {
    return withNumbers(messageText(message, code), numbers);
}

// Leaves marks as they are, so the prompts should go through the overload with numbers, while
// buttons and titles can use this one.
std::string_view editText(EditText text, char code) {
    return lookUp(editTextRows, text, code);
}

// For the prompts that name a point: AddLinkPrompt with 'e' and {12} gives "Link from point 12 to
// point:".
std::string editText(EditText text, char code, std::initializer_list<std::int64_t> numbers) {
    return withNumbers(editText(text, code), numbers);
}

// Builds a label from the verb, a space and the edit's description. Undo of EditKind::Y on point
// 12 gives "Undo Y of point 12" for 'e' and "Annuler la modification de Y du point 12" for 'f'.
// The point is printed exactly as passed, with no shift between counting from 0 and from 1.
std::string historyItemText(HistoryDirection direction, std::optional<EditKind> edit,
                            std::int32_t point, char code) {
    std::string text(textOf(direction == HistoryDirection::Undo ? undoVerb : redoVerb, code));
    // Without an edit the bare verb is the whole label, and the point is ignored.
    if (!edit) {
        return text;
    }
    // Copied into a string because the mark is replaced in place. An EditKind without a row gives
    // an empty string here, and the label would then end in the space after the verb.
    std::string what(lookUp(editRows, *edit, code));
    // Replaces the first %1 only, which is enough as each text of editRows has just one. The npos
    // check is needed because replace throws when its position lies past the end of the string.
    if (const auto mark = what.find("%1"); mark != std::string::npos) {
        // The 2 is the length of "%1"; the digits put in its place may be longer, as in 1234.
        what.replace(mark, 2, std::to_string(point));
    }
    return text + " " + what;
}

std::string_view dialogTitle(Dialog dialog, char code) {
    return lookUp(dialogRows, dialog, code);
}

// Both texts are chosen with the same code, so prompt and button cannot end up in different
// languages except where a column itself repeats the English text.
VvodTexts vvodTexts(char code) {
    return {textOf(vvodPrompt, code), textOf(vvodCancel, code)};
}

// The numbers are joined as they are, without padding: major 1 and minor 4 give "Version 1.4", and
// minor 10 gives "1.10", not "1.1".
AboutTexts aboutTexts(char code, int major, int minor) {
    AboutTexts texts;
    // The view is turned into a string first, because two string views cannot be joined with +.
    texts.caption = std::string(textOf(aboutCaptionPrefix, code)) + std::string(programTitle);
    // The same in every language, as the program's title is not translated.
    texts.title = programTitle;
    texts.version = std::string(textOf(aboutVersionWord, code)) + std::to_string(major) + "." +
                    std::to_string(minor);
    texts.description = textOf(aboutDescription, code);
    return texts;
}

namespace {

// Texts of the map window, each with all three languages. The order of marks differs between
// columns: DeleteLinksBody names the points (%1) first in Russian but the links (%2) first in
// English. With 3 points and 2 links the English question reads "Delete the 2 links between the 3
// selected points?", so numbers must be matched by mark and never by position in the sentence.
constexpr KeyedTexts<MapText> mapRows[] = {
    {MapText::Title, {"Карта", "Map", "Carte"}},
    {MapText::FitAll, {"Показать всё", "Fit all", "Tout afficher"}},
    {MapText::CentrePoint, {"К текущей точке", "Centre on point", "Centrer le point"}},
    {MapText::Legend, {"Легенда", "Legend", "Légende"}},
    {MapText::Findings, {"Ошибки файла", "Faults in the file", "Erreurs du fichier"}},
    {MapText::NoFindings, {"Ошибок не найдено", "No faults found", "Aucune erreur trouvée"}},
    {MapText::OtherTypes, {"Другие типы", "Other types", "Autres types"}},
    {MapText::OneWay, {"Односторонняя связь", "One-way link", "Lien à sens unique"}},
    {MapText::Location, {"Позиция из файла локаций", "Named position", "Position nommée"}},
    {MapText::Fault, {"Точка с ошибкой", "Point with a fault", "Point en erreur"}},
    {MapText::ErrorWord, {"ошибка", "error", "erreur"}},
    {MapText::WarningWord, {"предупреждение", "warning", "avertissement"}},
    {MapText::FileWord, {"файл", "file", "fichier"}},
    {MapText::PointWord, {"точка", "point", "point"}},
    {MapText::LinkWord, {"связь", "link", "lien"}},
    {MapText::HoverNp, {"Н.Т.", "N.P.", "NdP"}},
    {MapText::HoverType, {"Тип", "Type", "Type"}},
    {MapText::ShowPoint, {"Показать", "Show", "Afficher"}},
    {MapText::UseForAdd,
     {"Взять эти координаты для добавления", "Use these coordinates for Add",
      "Utiliser ces coordonnées pour l'ajout"}},
    {MapText::AddLinkHere,
     {"Добавить связь из текущей точки сюда", "Add link from the point on show to here",
      "Ajouter un lien du point affiché jusqu'ici"}},
    {MapText::ToolBrowse, {"Обзор (B)", "Browse (B)", "Parcourir (B)"}},
    {MapText::ToolSelect, {"Выбор (S)", "Select (S)", "Sélection (S)"}},
    {MapText::StatusBrowse,
     {"Щелчок по точке показывает её; перетаскивание сдвигает карту.",
      "A click on a point shows it; a drag pans the map.",
      "Un clic sur un point l'affiche ; un glissement déplace la carte."}},
    {MapText::StatusSelect,
     {"Щелчок выбирает точку, Shift+щелчок добавляет или убирает её; рамка выбирает все "
      "точки в ней; Ctrl+A — все показанные.",
      "A click selects a point, Shift+click adds or removes it; a rectangle selects every "
      "point in it; Ctrl+A selects all shown.",
      "Un clic choisit un point, Maj+clic l'ajoute ou l'enlève ; un rectangle choisit tous "
      "les points qu'il contient ; Ctrl+A les choisit tous."}},
    {MapText::ToolMove, {"Перемещение (M)", "Move (M)", "Déplacer (M)"}},
    {MapText::ToolLink, {"Связи (L)", "Link (L)", "Lier (L)"}},
    {MapText::StatusMove,
     {"Перетащите точку, чтобы переместить её (Y остаётся); Esc во время перетаскивания "
      "возвращает её на место.",
      "Drag a point to move it there (its Y stays); Esc during the drag puts it back.",
      "Faites glisser un point pour le déplacer (son Y reste) ; Échap pendant le glissement "
      "le remet en place."}},
    {MapText::StatusLinkFirst,
     {"Щелчок выбирает точку A, следующий по точке B добавляет связь A → B (Shift — в обе "
      "стороны); Ctrl+щелчок по линии удаляет связи от её ближнего конца (Shift — в обе "
      "стороны).",
      "A click chooses point A, the next one on point B adds the link A → B (Shift: both "
      "ways); Ctrl+click on a line deletes the links from its nearer end (Shift: both "
      "directions).",
      "Un clic choisit le point A, le suivant sur le point B ajoute le lien A → B (Maj : "
      "dans les deux sens) ; Ctrl+clic sur une ligne supprime les liens partant de son bout "
      "le plus proche (Maj : dans les deux sens)."}},
    {MapText::StatusLinkSecond,
     {"Выбрана точка %1: щелчок по точке B добавляет связь из неё (Shift — в обе стороны); "
      "Esc отменяет выбор.",
      "Point %1 chosen: a click on point B adds the link from it (Shift: both ways); Esc "
      "drops it.",
      "Point %1 choisi : un clic sur le point B ajoute le lien qui en part (Maj : dans les "
      "deux sens) ; Échap l'abandonne."}},
    {MapText::SelectedCount, {"Выбрано точек: %1", "Points selected: %1", "Points choisis : %1"}},
    {MapText::DeleteSelected,
     {"Удалить выбранные точки…", "Delete the selected points…",
      "Supprimer les points choisis…"}},
    {MapText::SetSelectedY,
     {"Изменить Y выбранных точек…", "Set or shift Y of the selected points…",
      "Modifier le Y des points choisis…"}},
    {MapText::DeleteLinksAmong,
     {"Удалить связи между выбранными точками…", "Delete the links between the selected points…",
      "Supprimer les liens entre les points choisis…"}},
    {MapText::MakeTwoWay,
     {"Сделать связи между выбранными точками двусторонними…",
      "Make the links between the selected points two-way…",
      "Rendre à double sens les liens entre les points choisis…"}},
    {MapText::DeletePointsBody,
     {"Удалить точки (%1)?\nСвязей из других точек в них, которые будут удалены вместе с "
      "ними: %2.",
      "Delete %1 points?\nLinks from other points into them that go with them: %2.",
      "Supprimer %1 points ?\nLiens d'autres points vers eux, supprimés avec eux : %2."}},
    {MapText::DeleteLinksBody,
     {"Удалить связи между выбранными точками (%1)? Связей: %2.",
      "Delete the %2 links between the %1 selected points?",
      "Supprimer les %2 liens entre les %1 points choisis ?"}},
    {MapText::TwoWayBody,
     {"Добавить обратные связи между выбранными точками (%1)? Связей: %2.",
      "Add %2 links back between the %1 selected points?",
      "Ajouter %2 liens de retour entre les %1 points choisis ?"}},
    {MapText::SelectionRefused,
     {"Ничего не изменено: файл не допускает этого изменения выбранных точек.",
      "Nothing was changed: the file cannot take this edit of the selected points.",
      "Rien n'a été modifié : le fichier ne permet pas cette modification des points "
      "choisis."}},
    {MapText::SetYTitle, {"Выбранные точки", "Selected points", "Points choisis"}},
    {MapText::SetYTo, {"Установить Y", "Set Y to", "Mettre Y à"}},
    {MapText::ShiftYBy, {"Сдвинуть Y на", "Shift Y by", "Décaler Y de"}},
    {MapText::YNotFloat32,
     {"Y не изменён: новый Y точки %1 не является конечным числом в пределах float32.",
      "Y was not changed: the new Y of point %1 is no finite number within float32's range.",
      "Y n'a pas été modifié : le nouveau Y du point %1 n'est pas un nombre fini dans les "
      "limites d'un float32."}},
    {MapText::Fix, {"Исправить", "Fix", "Corriger"}},
    {MapText::FixAll,
     {"Исправить все такого вида", "Fix all of this kind", "Corriger toutes de ce genre"}},
    {MapText::ShownKinds, {"Виды", "Kinds", "Genres"}},
    {MapText::NoFix,
     {"Для этой ошибки нет исправления", "This finding has no fix",
      "Cette erreur n'a pas de correction"}},
    {MapText::CutTitle, {"Отрезать конец файла", "Cut the end of the file", "Couper la fin du fichier"}},
    {MapText::CutQuestion,
     {"Байты после последней связи будут отрезаны. Если у какой-то точки linkCount на "
      "единицу меньше, чем нужно, будет отрезана настоящая связь. Отрезать?",
      "The bytes after the last link will be cut off. Where a point's linkCount is one too "
      "low, a real link goes with them. Cut them off?",
      "Les octets après le dernier lien seront coupés. Si le linkCount d'un point est trop "
      "petit d'une unité, un vrai lien partira avec eux. Les couper ?"}},
};

// The checker's messages; English is the checker's own text (findingTemplate).
constexpr KeyedTexts<FindingKind> findingRows[] = {
    {FindingKind::ShortHeader,
     {"файл длиной %1 байт, короче своего 8-байтного заголовка", std::nullopt,
      "le fichier fait %1 octets, moins que son en-tête de 8 octets"}},
    {FindingKind::PointCountOutOfRange,
     {"pointCount %1 вне 0..32767", std::nullopt, "pointCount %1 est hors de 0..32767"}},
    {FindingKind::PointsPastEnd,
     {"записи %1 точек кончаются на смещении %2, за концом файла (%3 байт)", std::nullopt,
      "les enregistrements de %1 points finissent à l'offset %2, après la fin du fichier "
      "(%3 octets)"}},
    {FindingKind::LinksPastEnd,
     {"её %1 связей кончаются на смещении %2, за концом файла (%3 байт)", std::nullopt,
      "ses %1 liens finissent à l'offset %2, après la fin du fichier (%3 octets)"}},
    {FindingKind::SizeMismatch,
     {"файл длиной %1 байт, но 8 + 30 * %2 + 8 * %3 = %4", std::nullopt,
      "le fichier fait %1 octets, mais 8 + 30 * %2 + 8 * %3 = %4"}},
    {FindingKind::TargetOutOfRange,
     {"цель %1 вне 0..%2", std::nullopt, "la cible %1 est hors de 0..%2"}},
    {FindingKind::XBelowPrevious,
     {"x %1 меньше x %2 предыдущей точки", std::nullopt,
      "x %1 est inférieur au x %2 du point précédent"}},
    {FindingKind::XAboveNext,
     {"x %1 больше x %2 следующей точки", std::nullopt,
      "x %1 est supérieur au x %2 du point suivant"}},
    {FindingKind::LinkCountsDiffer,
     {"linkCount %1 не равен linkCount2 %2", std::nullopt,
      "linkCount %1 diffère de linkCount2 %2"}},
    {FindingKind::CoordinateNotFinite, {"%1 равно %2", std::nullopt, "%1 vaut %2"}},
    {FindingKind::FarFromBulk,
     {"x %1, z %2 далеко за пределами основной массы точек (x %3..%4, z %5..%6)", std::nullopt,
      "x %1, z %2 sont loin de la masse des points (x %3..%4, z %5..%6)"}},
    {FindingKind::DistanceNotFinite, {"расстояние равно %1", std::nullopt, "la distance vaut %1"}},
    {FindingKind::DistanceMismatch,
     {"расстояние %1 отличается от прямого расстояния %2 до точки %3", std::nullopt,
      "la distance %1 diffère de la distance en ligne droite %2 jusqu'au point %3"}},
    {FindingKind::DuplicateNp,
     {"номер Н.Т. %1 есть и у точки %2", std::nullopt,
      "le numéro NdP %1 est aussi celui du point %2"}},
    {FindingKind::SelfLink,
     {"цель %1 — сама эта точка", std::nullopt, "la cible %1 est le point lui-même"}},
    {FindingKind::DuplicateLink,
     {"цель %1 есть и у связи %2", std::nullopt, "la cible %1 est aussi celle du lien %2"}},
    {FindingKind::IsolatedPoint,
     {"ни одна связь не выходит из неё и не ведёт к ней", std::nullopt,
      "aucun lien n'en part et aucun lien n'y mène"}},
    {FindingKind::MissingBackLink,
     {"у точки %1 нет обратной связи сюда", std::nullopt,
      "le point %1 n'a pas de lien de retour vers celui-ci"}},
    {FindingKind::RoutePlaceholder,
     {"тип связи 255 — заготовка, которую оставляет незаконченный маршрут (цель %1)",
      std::nullopt,
      "le type de lien 255 est l'emplacement que laisse un parcours inachevé (cible %1)"}},
    {FindingKind::IslandSummary,
     {"%1 связанных точек типа %2 распадаются на %3 не связанных между собой групп; в "
      "самой большой %4",
      std::nullopt,
      "les %1 points reliés de type %2 forment %3 groupes qu'aucun lien ne joint ; le plus "
      "grand en compte %4"}},
    {FindingKind::IslandGroup,
     {"это первая точка группы типа %2, которую ни одна связь не соединяет с остальными "
      "точками этого типа (в группе: %1)",
      std::nullopt,
      "c'est le premier point d'un groupe de type %2 qu'aucun lien ne joint au reste de ce "
      "type (%1 dans le groupe)"}},
    {FindingKind::IslandsNotNamed,
     {"у типа %1 ещё %2 групп меньше 10 % его связанных точек, здесь не названных",
      std::nullopt,
      "le type %1 a encore %2 groupes de moins de 10 % de ses points reliés, non nommés ici"}},
};

} // namespace

// Returns the template itself. Texts such as SelectedCount still hold %1, and there is no overload
// here that fills them, so the caller has to do it before showing them.
std::string_view mapText(MapText text, char code) {
    return lookUp(mapRows, text, code);
}

// Returns a translated template, or nullopt when the checker's own text is to be used. That is the
// case for 'e' and for any unknown code, because forCode falls back to English and the English
// column is nullopt in every row.
std::optional<std::string_view> findingText(FindingKind kind, char code) {
    // Has its own loop instead of calling lookUp, which would turn the missing English text into
    // an empty one and hide from the caller that it has to fall back.
    for (const auto& row : findingRows) {
        if (row.key == kind) {
            // Passes the optional on unchanged. Marks stay in it and may be out of order: the
            // Russian IslandGroup text has %2, the type, before %1, the size of the group.
            return row.texts.forCode(code);
        }
    }
    // A kind without a row looks to the caller just like a missing translation, so a newly added
    // finding shows the checker's English text in all languages until its row is written.
    return std::nullopt;
}

} // namespace trovela
