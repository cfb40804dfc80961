/*
 * Holds the built-in texts of the Daily Dose page: three joke lists, the party games, and the
 * words of the day with their meanings. Each table is built on the first call of its function and
 * then handed out by reference, except that a word's entry is returned as a copy. The page keeps a
 * position per section and uses it as an index, so the order of a list is the order of showing.
 * The word of a day is chosen by date from the word list, and its spelling is then the key to its
 * meaning. Section sizes are given as constants, which have to agree with the lists.
 */
#include "features/dailydose/DoseContent.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace tarvo::features::dailydose {

// Returns a reference to one list that lives until the program ends. DailyDoseState::jokes() takes
// the address of this result, so returning the list by value would no longer compile there.
const QList<Joke>& kidsJokes() {
    // Built once, on the first call; the language makes that first run exclusive even when two
    // threads arrive together. In each pair the setup comes first and the answer second. Both are
    // strings, so a swapped pair compiles and would show the punch line before the question.
    static const QList<Joke> list{
        {u"Why did the scarecrow win an award?"_s, u"He was outstanding in his field."_s},
        {u"What do you call a bear with no teeth?"_s, u"A gummy bear."_s},
        {u"Why can't a bicycle stand up by itself?"_s, u"It's two tired."_s},
        {u"What do you call a fish with no eyes?"_s, u"A fsh."_s},
        {u"Why did the cookie go to the doctor?"_s, u"It was feeling crummy."_s},
        {u"What has ears but cannot hear?"_s, u"A cornfield."_s},
        {u"Why are ghosts bad at lying?"_s, u"You can see right through them."_s},
        {u"What do you call a sleeping dinosaur?"_s, u"A dino-snore."_s},
        {u"Why did the banana go to the doctor?"_s, u"It wasn't peeling well."_s},
        {u"What do elves learn at school?"_s, u"The elf-abet."_s},
        {u"How does the moon cut its hair?"_s, u"Eclipse it."_s},
        {u"What do you call a dog magician?"_s, u"A labracadabrador."_s},
        {u"Why did the math book look sad?"_s, u"It had too many problems."_s},
        {u"What kind of tree fits in your hand?"_s, u"A palm tree."_s},
        {u"Why do cows wear bells?"_s, u"Because their horns don't work."_s},
        {u"What do you call a train carrying bubblegum?"_s, u"A chew-chew train."_s},
        {u"Why was the broom late?"_s, u"It over-swept."_s},
        {u"What falls in winter but never gets hurt?"_s, u"Snow."_s},
        {u"Why did the teddy bear skip dessert?"_s, u"It was already stuffed."_s},
        {u"What do you call a pig that does karate?"_s, u"A pork chop."_s},
        {u"How do bees get to school?"_s, u"On the school buzz."_s},
        {u"What did one wall say to the other wall?"_s, u"I'll meet you at the corner."_s},
        {u"Why did the golfer bring two pairs of trousers?"_s, u"In case he got a hole in one."_s},
        {u"What is a cat's favourite colour?"_s, u"Purr-ple."_s},
    };
    // The page starts with the scarecrow at position 0 and ends with the cat at 23, after which
    // next() returns to 0. A joke added or removed above also changes the 24 in doseSectionCount.
    return list;
}

// Works like the kids' list: one shared object, indexed by the page's position for this section.
// The position is kept apart from those of the other joke sections, so moving on here leaves them
// where they were.
const QList<Joke>& classicJokes() {
    // Many setups here are statements rather than questions. The page shows setup and answer as
    // separate properties, so each half has to read well by itself and the answer must not be part
    // of the setup.
    static const QList<Joke> list{
        {u"I told my wife she was drawing her eyebrows too high."_s, u"She looked surprised."_s},
        {u"I'm reading a book about anti-gravity."_s, u"It's impossible to put down."_s},
        {u"I used to play piano by ear."_s, u"Now I use my hands."_s},
        {u"Why don't skeletons fight each other?"_s, u"They don't have the guts."_s},
        {u"I only know 25 letters of the alphabet."_s, u"I don't know y."_s},
        {u"Did you hear about the claustrophobic astronaut?"_s, u"He just needed a little space."_s},
        {u"I'm on a seafood diet."_s, u"I see food and I eat it."_s},
        {u"Why did the coffee file a police report?"_s, u"It got mugged."_s},
        {u"I would tell you a joke about construction."_s, u"But I'm still working on it."_s},
        {u"Parallel lines have so much in common."_s, u"It's a shame they'll never meet."_s},
        {u"I told my computer I needed a break."_s, u"It said no problem, it would go to sleep."_s},
        {u"What do you call a factory that makes okay products?"_s, u"A satisfactory."_s},
        {u"Why did the man put his money in the freezer?"_s, u"He wanted cold hard cash."_s},
        {u"I stayed up all night wondering where the sun went."_s, u"Then it dawned on me."_s},
        {u"Why don't eggs tell jokes?"_s, u"They'd crack each other up."_s},
        {u"I got a job at a bakery because I kneaded dough."_s, u"Now I make a lot of bread."_s},
        {u"What do you call a fake noodle?"_s, u"An impasta."_s},
        {u"The shovel was a ground-breaking invention."_s, u"Everyone was digging it."_s},
        {u"Why can't you trust an atom?"_s, u"They make up everything."_s},
        {u"I wondered why the ball kept getting bigger."_s, u"Then it hit me."_s},
        {u"How do you organise a space party?"_s, u"You planet."_s},
        {u"Why did the scarecrow become a motivational speaker?"_s, u"He was great at raising the steaks."_s},
        {u"My boss told me to have a good day."_s, u"So I went home."_s},
        {u"I'm afraid for the calendar."_s, u"Its days are numbered."_s},
    };
    // There are 24 entries, the number that doseSectionCount gives for this section.
    return list;
}

// Does not look at the profile itself. The page reaches this list only while its current section
// is adult, and doseSections puts that section in the rail only when adult content is visible.
// Another caller would have to make the same check before showing any of these.
const QList<Joke>& adultJokes() {
    // One entry is split over two source lines, so count the pairs of braces and not the lines:
    // there are 20 jokes.
    static const QList<Joke> list{
        {u"My wife asked me to stop singing Wonderwall."_s, u"I said maybe."_s},
        {u"I asked the bartender for something tall, cold and full of vodka."_s, u"He introduced me to his wife."_s},
        {u"My doctor told me to watch my drinking."_s, u"Now I drink in front of a mirror."_s},
        {u"Marriage is a relationship in which one person is always right."_s, u"The other is the husband."_s},
        {u"I told my girlfriend she drew her eyeliner too thick."_s, u"She gave me a black look."_s},
        {u"What's the difference between a hangover and a bad date?"_s, u"The hangover eventually goes away."_s},
        {u"My ex and I had a lot in common."_s, u"We were both in love with her."_s},
        {u"I drink to make other people more interesting."_s, u"It works on karaoke too."_s},
        {u"Why did the bachelor party end early?"_s, u"The groom finally read the prenup."_s},
        {u"My wife says I never listen to her."_s, u"At least I think that's what she said."_s},
        {u"I went on a date with a tax inspector."_s, u"She said I had a lot of undeclared baggage."_s},
        {u"Alcohol doesn't solve any problems."_s, u"But neither does milk."_s},
        {u"What's the best thing about dating a homeless woman?"_s, u"You can drop her off anywhere."_s},
        {u"I told my date I was a wine connoisseur."_s, u"Then I ordered the house red by the box."_s},
        {u"My neighbour's been banging on my wall at 3 a.m."_s, u"Luckily I was up playing the drums."_s},
        {u"I asked my wife what she wanted for her birthday."_s,
         u"She said nothing would make her happier. So I got her nothing."_s},
        {u"Why do divorces cost so much?"_s, u"Because they're worth it."_s},
        {u"I'm great at multitasking."_s, u"I can waste time, be unproductive and procrastinate all at once."_s},
        {u"What did the drunk say to the lamp post?"_s, u"Stay right there, I'll be back for you."_s},
        {u"My dating profile says I'm a morning person."_s, u"Technically I'm still up from the night before."_s},
    };
    // With 20 entries the last position is 19, and (19 + 1) % 20 leads back to the first joke.
    return list;
}

// Gives each game as a name, what it needs, and its rules, in that order. DailyDoseState::game()
// picks one with the position modulo the list's size, so the list must not be empty.
const QList<PartyGame>& partyGames() {
    // The rules are written as neighbouring literals that the compiler joins into one string
    // before the closing _s applies. A comma between two pieces would end the string and start
    // another field, and a piece that stops in mid-sentence needs its trailing space, or two words
    // run together. A double line break separates paragraphs; a single one keeps the card rules of
    // the first game on lines of their own. The dashes and the ellipsis are not ASCII, so the
    // file's encoding must be the one the compiler reads.
    static const QList<PartyGame> list{
        {u"Ring of Fire"_s, u"A deck of cards, one glass in the middle"_s,
         u"Spread the deck face down in a ring around the middle glass. Take turns drawing a card; each card has a rule.\n\n"
         u"Ace — Waterfall: everyone drinks, and nobody may stop before the person to their right.\n"
         u"Two — You: choose someone to drink.\n"
         u"Three — Me: you drink.\n"
         u"Four — Floor: last to touch the floor drinks.\n"
         u"Five — Guys: every man drinks.\n"
         u"Six — Chicks: every woman drinks.\n"
         u"Seven — Heaven: last to point up drinks.\n"
         u"Eight — Mate: pick a mate who drinks whenever you do.\n"
         u"Nine — Rhyme: say a word; go round rhyming until someone fails.\n"
         u"Ten — Categories: name a category; go round until someone repeats or stalls.\n"
         u"Jack — Make a rule that lasts the game.\n"
         u"Queen — Questions: ask questions only; whoever answers drinks.\n"
         u"King — Pour some of your drink into the middle glass. The fourth king drinks it.\n\n"
         u"If the ring breaks when you draw, you drink."_s},
        {u"Never Have I Ever"_s, u"Nothing but honesty"_s,
         u"Sit in a circle. The first player says something they have never done, starting with \"Never have I ever\".\n\n"
         u"Everyone who has done it takes a sip.\n\n"
         u"Go round the circle. Keep it kind: the aim is stories, not shame."_s},
        {u"Fuzzy Duck"_s, u"Nothing"_s,
         u"Go round the circle saying \"fuzzy duck\" one after another.\n\n"
         u"Anyone may say \"does he?\" instead, which reverses the direction and changes the phrase to \"ducky fuzz\".\n\n"
         u"Whoever stumbles, says the wrong phrase or laughs drinks and starts again."_s},
        {u"Mr & Mrs"_s, u"Two people who know each other well"_s,
         u"Put the couple back to back. Ask questions about them: who is the better cook, who said \"I love you\" first.\n\n"
         u"Each raises a shoe for \"me\" or the other's shoe for \"them\".\n\n"
         u"Every time they disagree, both drink."_s},
        {u"Beer Pong"_s, u"20 cups, 2 ping pong balls, a long table"_s,
         u"Set ten cups in a triangle at each end of the table, a little drink in each.\n\n"
         u"Teams take turns throwing a ball into the other side's cups. A ball that lands in a cup means that cup is drunk and "
         u"taken away.\n\n"
         u"The first team to clear the other side's cups wins."_s},
        {u"Flip Cup"_s, u"Plastic cups, a table, two teams"_s,
         u"Teams stand on opposite sides of the table, each player with a cup holding a little drink.\n\n"
         u"The first players drink, then set the cup at the table's edge and flip it with a finger until it lands upside down. "
         u"Then the next player goes.\n\n"
         u"The first team whose last player lands the flip wins."_s},
        {u"Kings Cup Lite"_s, u"A deck of cards"_s,
         u"Draw a card in turn. Red cards: give out as many sips as the card's number. Black cards: take them.\n\n"
         u"Picture cards: everyone drinks one sip.\n\n"
         u"Play until the deck runs out or the party moves on."_s},
        {u"Most Likely To"_s, u"Nothing"_s,
         u"Someone asks \"Who is most likely to…\" and finishes the question.\n\n"
         u"On three, everyone points at a player. Each finger pointing at you is one sip.\n\n"
         u"The person with the most fingers asks the next question."_s},
        {u"Thumb Master"_s, u"Nothing"_s,
         u"One player is the Thumb Master. At any moment they may quietly place a thumb on the table.\n\n"
         u"Everyone must follow; the last to notice drinks and becomes the new Thumb Master.\n\n"
         u"The game runs in the background of everything else."_s},
        {u"Two Truths and a Lie"_s, u"Nothing"_s,
         u"In turn, each player tells three things about themselves: two true, one false.\n\n"
         u"The others vote on the lie. Everyone who guesses wrong drinks.\n\n"
         u"If nobody finds it, the teller picks someone to drink."_s},
    };
    // Ten games, at positions 0 to 9. The counter takes its total from doseSectionCount, so the
    // last game reads "10 / 10".
    return list;
}

// Gives the number of items to step through in a section without building its list. The page uses
// it for the counter text and for the wrap in next(), while the item itself is picked modulo the
// real list size. The two must therefore agree: with a constant of 25 for a list of 24, position
// 24 would read "25 / 25" and show the first joke again, and with 23 the last joke would never be
// reached.
int doseSectionCount(DoseSection section) {
    switch (section) {
    case DoseSection::kids: return 24;
    case DoseSection::classic: return 24;
    case DoseSection::adult: return 20;
    case DoseSection::games: return 10;
    // One item means no stepping: the counter is empty and next() returns at once. These panes get
    // their content from cells and are renewed by invalidating those.
    case DoseSection::word:
    case DoseSection::facts: return 1;
    }
    // Only a value outside the cases above ends here, and it is treated as a section with a single
    // item. Leaving out a default lets the compiler warn about a section that was added without a
    // count.
    return 1;
}

// Lists the candidates for the word of the day. The index is the number of days since the new
// year, modulo the size, so order and length both matter: a word inserted in the middle moves
// every word after it by one day, and a new length changes where the cycle starts again. Add new
// words with that in mind, and give each an entry in wordFact under the same spelling.
const QStringList& doseWords() {
    // Sixty words, read row by row: index 0 is "serendipity", 5 is "mellifluous", and 6 starts the
    // second row with "ineffable".
    static const QStringList words{
        u"serendipity"_s, u"ephemeral"_s,   u"petrichor"_s,  u"luminous"_s,     u"quintessential"_s, u"mellifluous"_s,
        u"ineffable"_s,   u"solitude"_s,    u"wanderlust"_s, u"euphoria"_s,     u"nostalgia"_s,      u"resilience"_s,
        u"eloquent"_s,    u"gregarious"_s,  u"benevolent"_s, u"candid"_s,       u"diligent"_s,       u"earnest"_s,
        u"fortitude"_s,   u"gratitude"_s,   u"harmony"_s,    u"idyllic"_s,      u"jubilant"_s,       u"kindred"_s,
        u"labyrinth"_s,   u"magnanimous"_s, u"nimble"_s,     u"oasis"_s,        u"panorama"_s,       u"quaint"_s,
        u"radiant"_s,     u"sublime"_s,     u"tranquil"_s,   u"ubiquitous"_s,   u"vivid"_s,          u"whimsical"_s,
        u"zephyr"_s,      u"aplomb"_s,      u"brisk"_s,      u"cascade"_s,      u"dauntless"_s,      u"effervescent"_s,
        u"fathom"_s,      u"glimmer"_s,     u"halcyon"_s,    u"incandescent"_s, u"jovial"_s,         u"kinetic"_s,
        u"lucid"_s,       u"meander"_s,     u"novel"_s,      u"opulent"_s,      u"pristine"_s,       u"quest"_s,
        u"reverie"_s,     u"saunter"_s,     u"thrive"_s,     u"venerate"_s,     u"wistful"_s,        u"yonder"_s,
    };
    // Must not be empty, because wordForDay divides by the size.
    return words;
}

// Looks up the part of speech, meaning and example sentence of a word. The match is exact and
// case-sensitive, and the keys are lower case, so "Zephyr" finds nothing while "zephyr" does.
// Every word of doseWords has an entry here; for another word the result is empty, and the caller
// has to handle that.
std::optional<WordFact> wordFact(const QString& word) {
    // In each entry the outer braces pair the key with its value, and the inner ones fill the
    // value: part of speech, meaning, example. All three are strings, so a wrong order would
    // compile unnoticed. The entries follow the order of doseWords, which makes the two easy to
    // compare; the hash itself keeps no order. If a key is written twice, the later entry replaces
    // the earlier one.
    static const QHash<QString, WordFact> facts{
        {u"serendipity"_s,
         {u"noun"_s, u"The happy accident of finding something good without looking for it."_s,
          u"Finding that album in a charity shop was pure serendipity."_s}},
        {u"ephemeral"_s,
         {u"adjective"_s, u"Lasting a very short time; fleeting."_s,
          u"The blossom is beautiful but ephemeral — a week and it is gone."_s}},
        {u"petrichor"_s,
         {u"noun"_s, u"The earthy smell in the air when rain falls on dry ground."_s,
          u"She opened the window for the petrichor after the first storm."_s}},
        {u"luminous"_s,
         {u"adjective"_s, u"Giving off light; bright or shining."_s,
          u"The luminous dial glowed on the bedside table."_s}},
        {u"quintessential"_s,
         {u"adjective"_s, u"The most perfect or typical example of something."_s,
          u"Fish and chips by the sea is the quintessential summer supper."_s}},
        {u"mellifluous"_s,
         {u"adjective"_s, u"Sweet and smooth to hear."_s,
          u"The narrator's mellifluous voice made the long book fly by."_s}},
        {u"ineffable"_s,
         {u"adjective"_s, u"Too great or too strange to be put into words."_s,
          u"Standing at the summit, he felt an ineffable calm."_s}},
        {u"solitude"_s,
         {u"noun"_s, u"The state of being alone, often by choice and with pleasure."_s,
          u"She walks at dawn for an hour of solitude."_s}},
        {u"wanderlust"_s,
         {u"noun"_s, u"A strong wish to travel and see the world."_s,
          u"A postcard from Lisbon woke his wanderlust again."_s}},
        {u"euphoria"_s,
         {u"noun"_s, u"A feeling of intense happiness and excitement."_s,
          u"The last-minute goal sent the crowd into euphoria."_s}},
        {u"nostalgia"_s,
         {u"noun"_s, u"A fond longing for the past."_s, u"The old cartoon theme filled the room with nostalgia."_s}},
        {u"resilience"_s,
         {u"noun"_s, u"The ability to recover quickly from difficulty."_s,
          u"The town showed real resilience after the flood."_s}},
        {u"eloquent"_s,
         {u"adjective"_s, u"Fluent and persuasive in speaking or writing."_s,
          u"Her eloquent speech won the whole room over."_s}},
        {u"gregarious"_s,
         {u"adjective"_s, u"Fond of company; sociable."_s,
          u"Our gregarious neighbour knows everyone on the street."_s}},
        {u"benevolent"_s,
         {u"adjective"_s, u"Well-meaning and kindly."_s, u"A benevolent stranger paid for our coffee."_s}},
        {u"candid"_s,
         {u"adjective"_s, u"Truthful and straightforward; frank."_s,
          u"Thank you for your candid advice about the plan."_s}},
        {u"diligent"_s,
         {u"adjective"_s, u"Careful and hard-working."_s, u"A diligent student checks every answer twice."_s}},
        {u"earnest"_s,
         {u"adjective"_s, u"Sincere and serious in intention."_s, u"He made an earnest promise to call every week."_s}},
        {u"fortitude"_s,
         {u"noun"_s, u"Courage in pain or hardship."_s, u"She faced the long recovery with fortitude."_s}},
        {u"gratitude"_s,
         {u"noun"_s, u"The feeling of being thankful."_s, u"He wrote a note of gratitude to his old teacher."_s}},
        {u"harmony"_s,
         {u"noun"_s, u"Agreement or a pleasing arrangement of parts."_s, u"The choir sang in perfect harmony."_s}},
        {u"idyllic"_s,
         {u"adjective"_s, u"Extremely happy, peaceful or picturesque."_s,
          u"They spent an idyllic week in a cottage by the lake."_s}},
        {u"jubilant"_s,
         {u"adjective"_s, u"Feeling or showing great joy and triumph."_s, u"Jubilant fans poured onto the pitch."_s}},
        {u"kindred"_s,
         {u"adjective"_s, u"Similar in kind; related."_s, u"They met at a book club and found a kindred spirit."_s}},
        {u"labyrinth"_s,
         {u"noun"_s, u"A complicated network of paths; a maze."_s, u"The old town is a labyrinth of narrow lanes."_s}},
        {u"magnanimous"_s,
         {u"adjective"_s, u"Generous or forgiving, especially to a rival."_s,
          u"The champion was magnanimous in victory."_s}},
        {u"nimble"_s,
         {u"adjective"_s, u"Quick and light in movement or thought."_s,
          u"The pianist's nimble fingers raced across the keys."_s}},
        {u"oasis"_s,
         {u"noun"_s, u"A pleasant place of calm in the middle of something difficult."_s,
          u"The little park is an oasis in the busy city."_s}},
        {u"panorama"_s,
         {u"noun"_s, u"A wide, unbroken view of an area."_s,
          u"From the tower we saw a panorama of the whole valley."_s}},
        {u"quaint"_s,
         {u"adjective"_s, u"Attractively unusual or old-fashioned."_s,
          u"We stayed in a quaint village with a single shop."_s}},
        {u"radiant"_s,
         {u"adjective"_s, u"Sending out light; glowing with joy."_s,
          u"She gave a radiant smile as she crossed the line."_s}},
        {u"sublime"_s,
         {u"adjective"_s, u"Of such beauty or excellence as to inspire awe."_s,
          u"The view of the fjord at sunset was sublime."_s}},
        {u"tranquil"_s,
         {u"adjective"_s, u"Free from disturbance; calm."_s, u"The lake was tranquil in the early morning."_s}},
        {u"ubiquitous"_s,
         {u"adjective"_s, u"Present or found everywhere."_s, u"Phones have become ubiquitous at the dinner table."_s}},
        {u"vivid"_s,
         {u"adjective"_s, u"Producing strong, clear images; bright."_s,
          u"He has vivid memories of his first concert."_s}},
        {u"whimsical"_s,
         {u"adjective"_s, u"Playfully quaint or fanciful."_s,
          u"The café is full of whimsical teapots and mismatched chairs."_s}},
        {u"zephyr"_s, {u"noun"_s, u"A soft, gentle breeze."_s, u"A warm zephyr drifted in through the open window."_s}},
        {u"aplomb"_s,
         {u"noun"_s, u"Self-confidence in a demanding situation."_s,
          u"She handled the tricky questions with aplomb."_s}},
        {u"brisk"_s,
         {u"adjective"_s, u"Active, quick and energetic."_s, u"We went for a brisk walk before breakfast."_s}},
        {u"cascade"_s,
         {u"noun"_s, u"A small waterfall, or a series of things that follow one another."_s,
          u"A cascade of confetti fell over the stage."_s}},
        {u"dauntless"_s,
         {u"adjective"_s, u"Showing fearlessness and determination."_s,
          u"The dauntless crew sailed on through the storm."_s}},
        {u"effervescent"_s,
         {u"adjective"_s, u"Bubbly; lively and enthusiastic."_s, u"Her effervescent laugh filled the kitchen."_s}},
        {u"fathom"_s,
         {u"verb"_s, u"To understand something after much thought."_s,
          u"I cannot fathom how the magician did that trick."_s}},
        {u"glimmer"_s,
         {u"noun"_s, u"A faint or wavering light; a small sign of something."_s,
          u"There was a glimmer of hope in the latest news."_s}},
        {u"halcyon"_s,
         {u"adjective"_s, u"Calm, happy and peaceful, often of a time in the past."_s,
          u"He remembers the halcyon summers of his childhood."_s}},
        {u"incandescent"_s,
         {u"adjective"_s, u"Glowing with heat; full of strong emotion."_s,
          u"The sky was incandescent with the setting sun."_s}},
        {u"jovial"_s, {u"adjective"_s, u"Cheerful and friendly."_s, u"The jovial host greeted every guest by name."_s}},
        {u"kinetic"_s,
         {u"adjective"_s, u"Relating to or resulting from motion."_s,
          u"The sculpture's kinetic parts turn in the wind."_s}},
        {u"lucid"_s,
         {u"adjective"_s, u"Expressed clearly; easy to understand."_s,
          u"The teacher gave a lucid explanation of the problem."_s}},
        {u"meander"_s,
         {u"verb"_s, u"To follow a winding course; to wander without hurry."_s,
          u"The river meanders through the green fields."_s}},
        {u"novel"_s,
         {u"adjective"_s, u"New or unusual in an interesting way."_s,
          u"They found a novel way to recycle old bottles."_s}},
        {u"opulent"_s,
         {u"adjective"_s, u"Rich and luxurious."_s, u"The hotel lobby was opulent, all marble and gold."_s}},
        {u"pristine"_s,
         {u"adjective"_s, u"In its original condition; spotlessly clean."_s,
          u"The beach was pristine after the morning tide."_s}},
        {u"quest"_s,
         {u"noun"_s, u"A long or arduous search for something."_s,
          u"Their quest for the perfect pizza took them across Naples."_s}},
        {u"reverie"_s,
         {u"noun"_s, u"A state of being lost in pleasant thoughts; a daydream."_s,
          u"The doorbell broke her reverie."_s}},
        {u"saunter"_s,
         {u"verb"_s, u"To walk in a slow, relaxed manner."_s, u"We sauntered along the promenade eating ice cream."_s}},
        {u"thrive"_s,
         {u"verb"_s, u"To grow or develop well; to flourish."_s, u"Tomatoes thrive in a warm, sunny spot."_s}},
        {u"venerate"_s,
         {u"verb"_s, u"To regard with great respect."_s, u"The village venerates its oldest oak tree."_s}},
        {u"wistful"_s,
         {u"adjective"_s, u"Having a feeling of vague or regretful longing."_s,
          u"She gave a wistful look at the departing train."_s}},
        {u"yonder"_s,
         {u"adverb"_s, u"At some distance in the direction indicated; over there."_s,
          u"The farmhouse stands on the hill yonder."_s}},
    };
    // A single lookup that also tells a missing word from a present one; value() would return a
    // default-made entry for a missing word, which looks like an entry with blank texts.
    const auto it = facts.constFind(word);
    if (it == facts.constEnd()) return std::nullopt;
    // Copies the entry into the optional, so the caller's copy does not depend on the table.
    // QString shares its data, which makes the copy cheap.
    return *it;
}

// Chooses the word from the time elapsed since the local new year, so the same moment in the same
// time zone gives the same word without anything being stored. On 1 January the index is 0,
// "serendipity"; on 8 January seven days have passed and index 7 gives "solitude". After 60 days
// the list begins again. The new year also restarts it: 31 December of a common year is 364 % 60 =
// 4, "quintessential", and the next day is "serendipity" again.
QString wordForDay(const QDateTime& now) {
    // Converted first, so that the year below is the local one. At 23:30 UTC on 31 December it is
    // already 00:30 on 1 January in a zone one hour ahead; taking the year from the unconverted
    // time would count 365 days there instead of 0.
    const QDateTime local = now.toLocalTime();
    // Without a given zone QDateTime means local time, the same as the value it is compared with.
    // Midnight of the same local year also keeps the difference from going below zero, which the
    // index needs.
    const QDateTime yearStart(QDate(local.date().year(), 1, 1), QTime(0, 0));
    // Elapsed 24-hour periods, not calendar days: a day of the clocks changing shifts the word by an hour.
    const qint64 days = yearStart.msecsTo(local) / (24LL * 3600 * 1000);
    const QStringList& words = doseWords();
    // On 1 July of a common year 181 calendar days have passed. Where summer time has moved the
    // clocks on by an hour, 00:30 is only 180 full periods: 180 % 60 is 0, "serendipity". From
    // 01:00 it is 181, index 1, "ephemeral". The remainder is always below the list size, so the
    // cast to int loses nothing.
    return words.at(int(days % words.size()));
}

} // namespace tarvo::features::dailydose
