/*
 * Holds the wording for the picture under the map: its controls, the placing dialog, the status
 * line and the reasons a placement is refused. A single lookup takes a key and a language code and
 * hands back the text from a constant table. Unlike the numbered texts, a text with placeholders
 * comes back with them still in it, and putting in the path, percentage or measure is left to the
 * caller. Nothing here changes at run time, so lookups do not depend on one another.
 */
#include "lang/picture_texts.h"

namespace trovela {

namespace {

// One key with its wording in Russian, English and French. The type is private to this file and
// reaches rowText only through the table.
struct PictureRow {
    PictureText key;
    // A placeholder has to appear in all three languages with the same number and meaning, since
    // the caller fills the text without knowing which language was picked.
    LanguageTexts texts;
};

// A new PictureText needs a row here. In Loading only %1 is a placeholder and the last % is a
// plain percent sign: with 40 it reads "Loading the picture… 40 %". DocumentBad names %2 before
// %1, yet %1 stays the path and %2 the byte, as with the other status texts that begin with the
// path. Place and Apply are separate keys although their English words nearly match: the first
// carries an ellipsis because it opens the dialog, the second carries out the placement.
constexpr PictureRow rows[] = {
    {PictureText::Open, {"Фоновое изображение…", "Background picture…", "Image de fond…"}},
    {PictureText::OpenTitle,
     {"Фоновое изображение карты", "Background picture of the map", "Image de fond de la carte"}},
    {PictureText::OpenFilter, {"Изображения (%1)", "Pictures (%1)", "Images (%1)"}},
    {PictureText::Place, {"Разместить…", "Place…", "Placer…"}},
    {PictureText::Hide, {"Скрыть", "Hide", "Masquer"}},
    {PictureText::Opacity, {"Непрозрачность", "Opacity", "Opacité"}},
    {PictureText::Loading,
     {"Загрузка изображения… %1 %", "Loading the picture… %1 %", "Chargement de l'image… %1 %"}},
    {PictureText::Missing,
     {"Фоновое изображение не найдено: %1", "The background picture is missing: %1",
      "L'image de fond est introuvable : %1"}},
    {PictureText::NotRegularFile,
     {"Фоновое изображение не является обычным файлом: %1",
      "The background picture is no regular file: %1",
      "L'image de fond n'est pas un fichier ordinaire : %1"}},
    {PictureText::Unreadable,
     {"Фоновое изображение не читается: %1", "The background picture cannot be read: %1",
      "L'image de fond est illisible : %1"}},
    {PictureText::TooLarge,
     {"Фоновое изображение слишком велико: %1", "The background picture is too large: %1",
      "L'image de fond est trop grande : %1"}},
    {PictureText::DocumentNotFile,
     {"Настройки карты не являются обычным файлом: %1",
      "The map's settings are no regular file: %1",
      "Les réglages de la carte ne sont pas un fichier ordinaire : %1"}},
    {PictureText::DocumentUnread,
     {"Настройки карты не читаются: %1", "The map's settings cannot be read: %1",
      "Les réglages de la carte sont illisibles : %1"}},
    {PictureText::DocumentBad,
     {"Настройки карты повреждены (байт %2): %1", "The map's settings are malformed (byte %2): %1",
      "Les réglages de la carte sont mal formés (octet %2) : %1"}},
    {PictureText::NotWritten,
     {"Настройки карты не записаны: %1", "The map's settings could not be written: %1",
      "Les réglages de la carte n'ont pas pu être écrits : %1"}},
    {PictureText::Placed,
     {"Размещение изображения сохранено в %1", "The picture's placement is kept in %1",
      "Le placement de l'image est conservé dans %1"}},
    {PictureText::PlaceTitle, {"Размещение изображения", "Place the picture", "Placer l'image"}},
    {PictureText::PlaceHelp,
     {"Пары: точка на изображении и место в мире. Щёлкните точку изображения на карте, "
      "затем точку файла; или выберите позицию из файла локаций, или введите X и Z.",
      "Pairs of a point on the picture and a place in the world. Click the picture on the "
      "map, then a point of the file; or pick a named position, or type X and Z.",
      "Des paires d'un point de l'image et d'un lieu du monde. Cliquez l'image sur la carte, "
      "puis un point du fichier ; ou choisissez une position nommée, ou tapez X et Z."}},
    {PictureText::PictureX, {"X изображения", "Picture X", "X de l'image"}},
    {PictureText::PictureY, {"Y изображения", "Picture Y", "Y de l'image"}},
    {PictureText::WorldX, {"X мира", "World X", "X du monde"}},
    {PictureText::WorldZ, {"Z мира", "World Z", "Z du monde"}},
    {PictureText::PickOnMap, {"Указать на карте", "Pick on the map", "Désigner sur la carte"}},
    {PictureText::PickPixel,
     {"Щёлкните точку изображения", "Click a point of the picture", "Cliquez un point de l'image"}},
    {PictureText::PickPlace,
     {"Щёлкните точку файла", "Click a point of the file", "Cliquez un point du fichier"}},
    {PictureText::NamedPosition,
     {"Позиция из файла локаций…", "Named position…", "Position nommée…"}},
    {PictureText::AddPair, {"Добавить пару", "Add pair", "Ajouter une paire"}},
    {PictureText::RemovePair, {"Удалить пару", "Remove pair", "Supprimer la paire"}},
    {PictureText::Rotation, {"С поворотом", "Rotation", "Rotation"}},
    {PictureText::Residual,
     {"Невязка: %1 (наибольшая %2)", "Residual: %1 (largest %2)",
      "Résidu : %1 (le plus grand %2)"}},
    {PictureText::Exact,
     {"Две пары: точное совпадение", "Two pairs: an exact match",
      "Deux paires : correspondance exacte"}},
    {PictureText::Apply, {"Разместить", "Place", "Placer"}},
    {PictureText::Cancel, {"Отмена", "Cancel", "Annuler"}},
    {PictureText::TooFewPairs,
     {"Нужны хотя бы две пары", "At least two pairs are needed", "Il faut au moins deux paires"}},
    {PictureText::NotANumber,
     {"Координата не является числом", "A coordinate is not a number",
      "Une coordonnée n'est pas un nombre"}},
    {PictureText::SamePixel,
     {"Все пары указывают одну точку изображения", "Every pair names the same point of the picture",
      "Toutes les paires désignent le même point de l'image"}},
    {PictureText::SamePlace,
     {"Все пары указывают одно место в мире", "Every pair names the same place in the world",
      "Toutes les paires désignent le même lieu du monde"}},
    {PictureText::UpsideDown,
     {"Без поворота эти пары перевернули бы изображение",
      "Without rotation these pairs would turn the picture upside down",
      "Sans rotation, ces paires retourneraient l'image"}},
};

} // namespace

// Callers must fill %1 and %2 themselves where the key's text has them, for example the path in
// Missing or the two measures in Residual. Keys such as Hide or Cancel can be shown directly.
std::string_view pictureText(PictureText text, char code) {
    // The whole table is passed, so the search and the choice of language follow the same shared
    // code as the legend's texts.
    return rowText(rows, text, code);
}

} // namespace trovela
