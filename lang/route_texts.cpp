/*
 * Keeps the wording of a map tool that draws routes in Russian, English and French, and hands out
 * one text for a key and a language code. A call to routeText passes the constant table to rowText
 * and leaves the choice of row and language to it. Nothing here changes at run time, so calls need
 * no set-up and no order. Marks such as %1 stay in the returned text, and the caller puts the
 * point numbers in.
 */
#include "lang/route_texts.h"

namespace trovela {

namespace {

// Ties a key to its wording. The table below fills the members by position, so reordering them
// here means rewriting every row.
struct RouteRow {
    RouteText key;
    // Filled in the order Russian, English, French. Two swapped texts would still compile and then
    // appear in the wrong language.
    LanguageTexts texts;
};

// Each RouteText value has its row here; nothing in the table makes the compiler ask for one when
// a value is added. Marks go by number, not by place: in JoinLinked %1 is the route's last point
// and %2 the point it already links to, so a translation may move them but not renumber them. The
// 255 in JoinFull is plain text in all three languages and follows no constant.
constexpr RouteRow rows[] = {
    {RouteText::Tool, {"Маршрут (R)", "Route (R)", "Parcours (R)"}},
    {RouteText::FixedYLabel, {"Y:", "Y:", "Y :"}},
    {RouteText::FixedYHint, {"ближайшей", "nearest", "le plus proche"}},
    {RouteText::FixedYTooltip,
     {"Y новых точек маршрута; пусто — Y ближайшей по X и Z точки.",
      "Y of the route's new points; empty: the Y of the point nearest in X and Z.",
      "Y des nouveaux points du parcours ; vide : le Y du point le plus proche en X et Z."}},
    {RouteText::NextStart,
     {"Щелчок по земле добавляет начальную точку нового маршрута выбранного в главном окне "
      "типа.",
      "A click on the ground adds the Start of a new route, of the type chosen in the main "
      "window.",
      "Un clic au sol ajoute le départ d'un nouveau parcours, du type choisi dans la fenêtre "
      "principale."}},
    {RouteText::NextMiddle,
     {"Щелчок по земле добавляет промежуточную точку, Shift+щелчок — конечную; щелчок по "
      "точке соединяет маршрут с ней.",
      "A click on the ground adds the next Middle point, Shift+click the End; a click on a "
      "point joins the route to it.",
      "Un clic au sol ajoute le point de milieu suivant, Maj+clic l'arrivée ; un clic sur un "
      "point y joint le parcours."}},
    {RouteText::NoFile, {"Файл не открыт.", "No file is open.", "Aucun fichier n'est ouvert."}},
    {RouteText::NpChosen,
     {"В главном окне выбран тип Н.Т.: в маршруте нет точек Н.Т. Выберите там другой тип.",
      "The main window has N.P. chosen: a route has no N.P. points. Choose another type there.",
      "La fenêtre principale a NdP choisi : un parcours n'a pas de point NdP. Choisissez-y un "
      "autre type."}},
    {RouteText::YNotANumber,
     {"Y в поле инструмента — не число: ничего не добавлено.",
      "The Y in the tool's box is no number: nothing was added.",
      "Le Y de la case de l'outil n'est pas un nombre : rien n'a été ajouté."}},
    {RouteText::NothingAdded,
     {"Точка не добавлена: эти координаты не записать.",
      "No point was added: these coordinates cannot be written.",
      "Aucun point n'a été ajouté : ces coordonnées ne peuvent pas être écrites."}},
    {RouteText::StartOnPoint,
     {"Маршрут начинается на земле: щелчок по точке соединяет с ней только открытый маршрут.",
      "A route starts on the ground: a click on a point joins only an open route to it.",
      "Un parcours commence au sol : un clic sur un point n'y joint qu'un parcours ouvert."}},
    {RouteText::JoinPrevious,
     {"Точка %1 — последняя точка маршрута: с ней маршрут не соединить.",
      "Point %1 is the route's last point: the route cannot be joined to it.",
      "Le point %1 est le dernier point du parcours : le parcours ne peut pas y être joint."}},
    {RouteText::JoinLinked,
     {"Последняя точка маршрута %1 уже связана с точкой %2: ничего не соединено.",
      "The route's last point %1 already links to point %2: nothing was joined.",
      "Le dernier point du parcours, %1, a déjà un lien vers le point %2 : rien n'a été "
      "joint."}},
    {RouteText::JoinFull,
     {"У точки %1 уже 255 связей: с ней маршрут не соединить.",
      "Point %1 already has 255 links: the route cannot be joined to it.",
      "Le point %1 a déjà 255 liens : le parcours ne peut pas y être joint."}},
    {RouteText::JoinTooFar,
     {"Точки %1 и %2 слишком далеко друг от друга: расстояние не записать.",
      "Points %1 and %2 lie too far apart for their distance to be written.",
      "Les points %1 et %2 sont trop éloignés pour que leur distance soit écrite."}},
    {RouteText::NotWritten,
     {"Ничего не записано: файл не удалось прочитать или записать.",
      "Nothing was written: the file could not be read or written.",
      "Rien n'a été écrit : le fichier n'a pas pu être lu ou écrit."}},
};

} // namespace

// Takes no numbers, so JoinTooFar, for example, comes back with both %1 and %2 still in it.
std::string_view routeText(RouteText text, char code) {
    return rowText(rows, text, code);
}

} // namespace trovela
