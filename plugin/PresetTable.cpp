#include "PresetTable.h"

#include <iterator>

// The factory library. Each preset is one block: a comment with its idea, the
// category and name, one line per smith ring, then the globals.
//
// Ring columns:  on, steg, slag, vrid, takt, mat, ham, toner, omf, okt,
//                klang, ljus, studs, kedja, lag, glid, pan, niva
// Global lines:  skala, grund, ackord, ettan, seed
//                dejavu, kaos, sympati, gnistor, hardning, rost, sub, hammare, glod, eko, ekotid, rum
//
// Choice indices: takt 0 "1/8", 1 "1/16", 2 "1/16T", 3 "1/32";
// mat 0 STÅL, 1 GJUTJÄRN, 2 PLÅT, 3 RÖR, 4 KEDJA, 5 ACKORD; ham 0 HÅRD, 1 MJUK, 2 GNISTA, 3 BÄLG;
// skala 0 Moll, 1 Frygisk, 2 Dorisk, 3 Moll penta, 4 Harmonisk moll, 5 Kvinter, 6 Oktaver, 7 Dur,
// 8 Kromatisk; grund 0 C .. 11 B; ackord 0 Moll7, 1 Moll9, 2 Dubstab, 3 Kvart, 4 Sus, 5 Kvint,
// 6 Dur7, 7 Moll11; ettan 0 off, 1/2/3/4 every 1/2/4/8 bars; ekotid 0 "1/8", 1 "1/8 punkt",
// 2 "1/4", 3 "1/4 punkt", 4 "3/16". The ranges are those of ParamTable.h.
//
// Smith 1 sits two octaves below smiths 2 and 4 and carries the bass (and the sub);
// smith 3 sits between. Preset i uses the seed 101 × (i + 1). A smith a preset
// leaves out is switched off and holds the neutral ring, so switching it on
// later starts from the same plain setting in every preset.

namespace sm
{

namespace
{

constexpr PresetRing kOff { false, 16, 0, 0, 1, 0, 0, 4, 5, 0, 0.5f, 0.5f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.7f };

const Preset kTable[] =
{
    // 0 Kolbädden: soft pipe bass under a sparked dub-stab chord and a quiet plate answering in seven
    { "DUBSTABS", "Kolbädden",
      { { true,  16,  5,  0, 1, 3, 1,  3,  3,  0, 0.35f, 0.30f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.80f },
        kOff,
        { true,  16,  3,  2, 1, 5, 2,  2,  2,  0, 0.75f, 0.45f, 0.00f, 0.00f, 0, 0.00f,  0.10f, 0.75f },
        { true,   7,  2,  1, 1, 2, 0,  4,  6,  1, 0.30f, 0.70f, 0.00f, 0.00f, 0, 0.00f,  0.40f, 0.35f } },
      0,  5, 2, 3,  101,
      0.90f, 0.15f, 0.35f, 0.10f, 0.00f, 0.15f, 0.30f, 0.45f, 0.45f, 0.55f, 1, 0.35f },

    // 1 Ekokammaren: two lonely minor-nine stabs thrown into a long dotted-quarter echo and a wide room
    { "DUBSTABS", "Ekokammaren",
      { { true,  16,  4,  0, 1, 3, 1,  2,  3,  0, 0.40f, 0.30f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.65f },
        kOff,
        { true,  16,  2,  6, 1, 5, 1,  2,  3,  0, 0.70f, 0.40f, 0.00f, 0.00f, 0, 0.00f, -0.15f, 0.60f },
        { true,  12,  3,  2, 1, 2, 0,  3,  5,  1, 0.25f, 0.75f, 0.00f, 0.00f, 0, 0.00f,  0.45f, 0.25f } },
      2,  2, 1, 2,  202,
      0.85f, 0.10f, 0.30f, 0.05f, 0.00f, 0.10f, 0.25f, 0.50f, 0.40f, 0.75f, 3, 0.50f },

    // 2 Rostig stab: hard-struck dub stabs over cast iron, heavily rusted and detuned, sparked chain ticks
    { "DUBSTABS", "Rostig stab",
      { { true,  16,  5,  2, 1, 1, 1,  3,  4,  0, 0.30f, 0.35f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.90f },
        { true,   8,  3,  1, 1, 5, 0,  2,  3,  0, 0.55f, 0.55f, 0.00f, 0.00f, 0, 0.00f, -0.25f, 0.70f },
        kOff,
        { true,  16,  3,  5, 1, 4, 2,  4,  6,  0, 0.20f, 0.60f, 0.00f, 0.00f, 0, 0.00f,  0.40f, 0.40f } },
      0,  7, 2, 3,  303,
      0.80f, 0.20f, 0.20f, 0.25f, 0.00f, 0.60f, 0.35f, 0.55f, 0.60f, 0.50f, 4, 0.30f },

    // 3 Kvartsmedja: stacked-fourth chords in A Dorian with a steel bell ringing in ten
    { "DUBSTABS", "Kvartsmedja",
      { { true,  16,  6,  0, 1, 3, 1,  4,  4,  0, 0.30f, 0.30f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.75f },
        kOff,
        { true,  16,  3,  3, 1, 5, 1,  3,  4,  0, 0.65f, 0.50f, 0.00f, 0.00f, 0, 0.00f,  0.20f, 0.70f },
        { true,  10,  3,  0, 1, 0, 0,  5,  7,  1, 0.45f, 0.65f, 0.00f, 0.00f, 0, 0.00f, -0.40f, 0.30f } },
      2,  9, 3, 3,  404,
      0.90f, 0.10f, 0.40f, 0.10f, 0.00f, 0.00f, 0.30f, 0.50f, 0.45f, 0.45f, 2, 0.35f },

    // 4 Sus i valsverket: suspended stabs riding a rolling sheet-metal mill and a hard pipe pulse
    { "DUBSTABS", "Sus i valsverket",
      { { true,  16,  7,  0, 1, 3, 0,  3,  3,  0, 0.25f, 0.35f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.70f },
        { true,  16,  9,  1, 1, 2, 0,  6,  6,  0, 0.20f, 0.55f, 0.00f, 0.00f, 0, 0.00f, -0.35f, 0.40f },
        { true,  16,  2,  4, 1, 5, 1,  2,  2,  0, 0.70f, 0.45f, 0.00f, 0.00f, 0, 0.00f,  0.15f, 0.65f },
        kOff },
      0,  0, 4, 2,  505,
      0.85f, 0.15f, 0.25f, 0.15f, 0.00f, 0.20f, 0.30f, 0.50f, 0.55f, 0.40f, 1, 0.30f },

    // 5 Långa skuggan: slow eighth-note rings: a swelling bellows minor-eleven chord, a distant steel bell, long echo and room
    { "DUBSTABS", "Långa skuggan",
      { { true,  16,  3,  0, 0, 3, 1,  2,  2,  0, 0.60f, 0.25f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.90f },
        kOff,
        { true,  16,  2,  5, 0, 5, 3,  3,  3,  0, 0.85f, 0.35f, 0.00f, 0.00f, 0, 0.00f, -0.10f, 0.70f },
        { true,  16,  1,  9, 1, 0, 1,  2,  5,  1, 0.90f, 0.50f, 0.00f, 0.00f, 0, 0.00f,  0.50f, 0.35f } },
      0,  4, 7, 4,  606,
      0.95f, 0.05f, 0.50f, 0.00f, 0.00f, 0.05f, 0.55f, 0.40f, 0.35f, 0.70f, 3, 0.65f },

    // 6 Rörbas 5 i 16: a pentatonic pipe bass, five hits in sixteen, with an off-beat steel tick
    { "BASGÅNGAR", "Rörbas 5 i 16",
      { { true,  16,  5,  0, 1, 3, 1,  5,  5,  0, 0.40f, 0.35f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.85f },
        { true,  16,  4,  2, 1, 0, 0,  1,  1,  1, 0.15f, 0.80f, 0.00f, 0.00f, 0, 0.00f,  0.25f, 0.30f },
        kOff,
        kOff },
      3,  3, 0, 3,  707,
      0.80f, 0.10f, 0.20f, 0.10f, 0.00f, 0.00f, 0.45f, 0.50f, 0.50f, 0.20f, 1, 0.15f },

    // 7 Glidande stål: a monophonic steel bass sliding between harmonic-minor notes, cast-iron accents
    { "BASGÅNGAR", "Glidande stål",
      { { true,  16,  7,  0, 1, 0, 1,  6,  7,  0, 0.35f, 0.30f, 0.00f, 0.00f, 0, 0.55f,  0.00f, 0.80f },
        kOff,
        { true,  16,  2,  8, 1, 1, 0,  2,  3,  0, 0.40f, 0.50f, 0.00f, 0.00f, 0, 0.00f, -0.20f, 0.50f },
        kOff },
      4,  9, 0, 2,  808,
      0.75f, 0.10f, 0.30f, 0.05f, 0.00f, 0.00f, 0.40f, 0.50f, 0.55f, 0.25f, 0, 0.20f },

    // 8 Acid i järn: a busy, bright, slightly gliding cast-iron line driven into the hearth, plate hat on the off-beats
    { "BASGÅNGAR", "Acid i järn",
      { { true,  16,  9,  0, 1, 1, 0,  7,  8,  0, 0.25f, 0.75f, 0.00f, 0.00f, 0, 0.20f,  0.00f, 0.85f },
        kOff,
        kOff,
        { true,  16,  4,  2, 1, 2, 0,  1,  1,  1, 0.10f, 0.85f, 0.00f, 0.00f, 0, 0.00f,  0.30f, 0.30f } },
      0, 10, 0, 3,  909,
      0.70f, 0.20f, 0.15f, 0.20f, 0.00f, 0.10f, 0.35f, 0.55f, 0.75f, 0.30f, 4, 0.15f },

    // 9 Pendeln: a pipe bass swinging between root and octave on every other sixteenth, a chain in eight and a steel backbeat
    { "BASGÅNGAR", "Pendeln",
      { { true,  16,  8,  0, 1, 3, 1,  2,  2,  0, 0.30f, 0.30f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.70f },
        { true,   8,  3,  0, 1, 4, 1,  3,  2, -1, 0.45f, 0.55f, 0.00f, 0.00f, 0, 0.00f, -0.30f, 0.40f },
        kOff,
        { true,  16,  2,  4, 1, 0, 0,  1,  1,  0, 0.30f, 0.60f, 0.00f, 0.00f, 0, 0.00f,  0.35f, 0.30f } },
      6,  7, 5, 1, 1010,
      0.95f, 0.05f, 0.30f, 0.10f, 0.00f, 0.00f, 0.30f, 0.50f, 0.45f, 0.25f, 2, 0.20f },

    // 10 Sub under städet: a deep pipe an octave down carrying a heavy sub, a hard steel anvil on the beat
    { "BASGÅNGAR", "Sub under städet",
      { { true,  16,  3,  0, 1, 3, 1,  2,  2, -1, 0.60f, 0.20f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.65f },
        { true,  16,  4,  0, 1, 0, 0,  3,  5,  0, 0.55f, 0.65f, 0.00f, 0.00f, 0, 0.00f, -0.20f, 0.50f },
        kOff,
        kOff },
      0,  1, 0, 3, 1111,
      0.85f, 0.10f, 0.30f, 0.30f, 0.00f, 0.00f, 0.70f, 0.50f, 0.50f, 0.20f, 1, 0.25f },

    // 11 Studsande bas: three pipe-bass hits whose hammer bounces back in ever faster, softer re-strikes
    { "BASGÅNGAR", "Studsande bas",
      { { true,  16,  3,  0, 1, 3, 1,  4,  5,  0, 0.30f, 0.40f, 0.60f, 0.00f, 0, 0.00f,  0.00f, 0.90f },
        kOff,
        { true,  16,  2,  4, 1, 2, 0,  2,  3,  0, 0.35f, 0.60f, 0.30f, 0.00f, 0, 0.00f,  0.25f, 0.50f },
        kOff },
      2, 11, 0, 3, 1212,
      0.80f, 0.10f, 0.20f, 0.15f, 0.00f, 0.00f, 0.50f, 0.50f, 0.50f, 0.20f, 0, 0.20f },

    // 12 Gjutklockan: cast-iron bells in F major over a slow soft pulse, long rings and sympathetic strings
    { "KLOCKOR", "Gjutklockan",
      { { true,  16,  2,  0, 0, 3, 1,  2,  2,  0, 0.45f, 0.25f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.75f },
        { true,  16,  5,  0, 0, 1, 1,  5,  6,  0, 0.85f, 0.55f, 0.00f, 0.00f, 0, 0.00f, -0.30f, 0.75f },
        { true,  16,  3,  3, 0, 1, 0,  3,  4,  0, 0.90f, 0.45f, 0.00f, 0.00f, 0, 0.00f,  0.30f, 0.70f },
        kOff },
      7,  5, 6, 4, 1313,
      0.90f, 0.05f, 0.50f, 0.00f, 0.00f, 0.00f, 0.30f, 0.45f, 0.35f, 0.30f, 2, 0.55f },

    // 13 Ton-euklid 5 mot 7: a five-note steel melody in sixteen steps against chain and plate rings of seven, free-running
    { "KLOCKOR", "Ton-euklid 5 mot 7",
      { { true,  16,  4,  0, 1, 3, 1,  2,  3,  0, 0.35f, 0.30f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.70f },
        { true,  16,  5,  0, 1, 0, 1,  5,  7,  0, 0.60f, 0.60f, 0.00f, 0.00f, 0, 0.00f, -0.35f, 0.65f },
        { true,   7,  3,  0, 1, 4, 0,  7,  7,  0, 0.55f, 0.55f, 0.00f, 0.00f, 0, 0.00f,  0.35f, 0.55f },
        { true,   7,  2,  3, 1, 2, 1,  7,  5,  1, 0.50f, 0.70f, 0.00f, 0.00f, 0, 0.00f,  0.10f, 0.35f } },
      3,  9, 3, 0, 1414,
      0.90f, 0.05f, 0.35f, 0.05f, 0.00f, 0.00f, 0.25f, 0.50f, 0.45f, 0.35f, 1, 0.40f },

    // 14 Kyrkan i hamnen: tolling steel bells and a sus chord in a big room, a bellows foghorn once every two bars
    { "KLOCKOR", "Kyrkan i hamnen",
      { { true,  16,  1,  0, 0, 3, 3,  2,  5,  0, 0.70f, 0.20f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.55f },
        { true,  16,  3,  0, 0, 0, 1,  4,  8,  0, 0.95f, 0.50f, 0.00f, 0.00f, 0, 0.00f, -0.25f, 0.50f },
        { true,  16,  2,  8, 0, 5, 1,  2,  3,  0, 0.80f, 0.40f, 0.00f, 0.00f, 0, 0.00f,  0.25f, 0.50f },
        { true,  12,  2,  5, 1, 0, 0,  3,  5,  1, 0.75f, 0.70f, 0.00f, 0.00f, 0, 0.00f,  0.50f, 0.25f } },
      7,  2, 4, 4, 1515,
      0.95f, 0.00f, 0.60f, 0.00f, 0.00f, 0.05f, 0.10f, 0.40f, 0.30f, 0.35f, 2, 0.80f },

    // 15 Lag A mot lag B: steel and chain take turns hit by hit as team A above a pipe bass
    { "KLOCKOR", "Lag A mot lag B",
      { { true,  16,  6,  0, 1, 3, 1,  3,  3,  0, 0.30f, 0.30f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.75f },
        { true,  16,  8,  0, 1, 0, 0,  4,  6,  0, 0.50f, 0.60f, 0.00f, 0.00f, 1, 0.00f, -0.40f, 0.60f },
        { true,  16,  8,  1, 1, 4, 0,  5,  6,  1, 0.45f, 0.60f, 0.00f, 0.00f, 1, 0.00f,  0.40f, 0.55f },
        kOff },
      0,  7, 0, 3, 1616,
      0.85f, 0.15f, 0.30f, 0.15f, 0.00f, 0.00f, 0.25f, 0.50f, 0.50f, 0.30f, 1, 0.30f },

    // 16 Kedjereaktionen: each smith's hits set off the next: bass into steel into chain into plate
    { "KLOCKOR", "Kedjereaktionen",
      { { true,  16,  3,  0, 1, 3, 1,  3,  3,  0, 0.35f, 0.30f, 0.00f, 0.50f, 0, 0.00f,  0.00f, 0.95f },
        { true,  16,  2,  4, 1, 0, 0,  4,  6,  0, 0.60f, 0.60f, 0.00f, 0.60f, 0, 0.00f, -0.35f, 0.70f },
        { true,  16,  1, 10, 1, 4, 0,  5,  6,  0, 0.55f, 0.55f, 0.00f, 0.45f, 0, 0.00f,  0.35f, 0.65f },
        { true,  16,  1,  6, 1, 2, 1,  4,  6,  1, 0.60f, 0.65f, 0.00f, 0.00f, 0, 0.00f,  0.15f, 0.45f } },
      0,  0, 0, 3, 1717,
      0.85f, 0.10f, 0.35f, 0.15f, 0.00f, 0.00f, 0.40f, 0.50f, 0.50f, 0.30f, 4, 0.35f },

    // 17 Glas och stål: bright high steel chimes and a spark-struck plate in E major, no bass
    { "KLOCKOR", "Glas och stål",
      { kOff,
        { true,  16,  6,  1, 1, 0, 0,  6,  8,  1, 0.60f, 0.90f, 0.00f, 0.00f, 0, 0.00f, -0.40f, 0.55f },
        { true,  12,  5,  0, 1, 0, 1,  5,  7,  1, 0.70f, 0.75f, 0.00f, 0.00f, 0, 0.00f,  0.40f, 0.60f },
        { true,   9,  2,  4, 1, 2, 2,  3,  5,  2, 0.45f, 0.95f, 0.00f, 0.00f, 0, 0.00f,  0.10f, 0.30f } },
      7,  4, 6, 2, 1818,
      0.90f, 0.05f, 0.45f, 0.35f, 0.00f, 0.00f, 0.00f, 0.60f, 0.30f, 0.40f, 0, 0.50f },

    // 18 Plåtslagaren: sheet metal everywhere: a plate thump, hard Phrygian plates and a thirty-second roll
    { "INDUSTRI", "Plåtslagaren",
      { { true,  16,  6,  0, 1, 2, 1,  3,  3,  0, 0.20f, 0.35f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.90f },
        { true,  16,  7,  2, 1, 2, 0,  4,  5,  0, 0.30f, 0.70f, 0.00f, 0.00f, 0, 0.00f, -0.30f, 0.60f },
        { true,  12,  5,  1, 1, 2, 0,  5,  6,  0, 0.25f, 0.60f, 0.00f, 0.00f, 0, 0.00f,  0.30f, 0.60f },
        { true,  16, 10,  0, 3, 2, 0,  1,  1,  1, 0.10f, 0.85f, 0.00f, 0.00f, 0, 0.00f,  0.45f, 0.25f } },
      1,  4, 5, 1, 1919,
      0.75f, 0.25f, 0.10f, 0.40f, 0.00f, 0.15f, 0.35f, 0.60f, 0.60f, 0.15f, 0, 0.25f },

    // 19 Härdverket: ringing steel and cast iron dipped in water after every strike, hiss and sparks
    { "INDUSTRI", "Härdverket",
      { { true,  16,  5,  0, 1, 1, 1,  3,  4,  0, 0.40f, 0.30f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.75f },
        { true,  16,  6,  3, 1, 0, 0,  4,  6,  0, 0.70f, 0.65f, 0.00f, 0.00f, 0, 0.00f, -0.30f, 0.50f },
        { true,   8,  3,  2, 1, 4, 2,  3,  5,  0, 0.60f, 0.60f, 0.00f, 0.00f, 0, 0.00f,  0.30f, 0.45f },
        kOff },
      4,  8, 0, 3, 2020,
      0.85f, 0.15f, 0.15f, 0.30f, 0.70f, 0.10f, 0.30f, 0.55f, 0.65f, 0.20f, 1, 0.30f },

    // 20 Skrotgården: rusty chromatic junk in odd ring lengths: iron, bouncing chain, sparked plate, a pipe
    { "INDUSTRI", "Skrotgården",
      { { true,  16,  5,  3, 1, 1, 0,  4,  5,  0, 0.30f, 0.40f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.95f },
        { true,  13,  5,  0, 1, 4, 0,  5,  9,  0, 0.40f, 0.60f, 0.20f, 0.00f, 0, 0.00f, -0.40f, 0.70f },
        { true,  11,  4,  2, 1, 2, 2,  4,  7,  0, 0.35f, 0.55f, 0.00f, 0.00f, 0, 0.00f,  0.35f, 0.60f },
        { true,  16,  3,  7, 1, 3, 0,  3,  6,  1, 0.20f, 0.70f, 0.00f, 0.00f, 0, 0.00f,  0.10f, 0.40f } },
      8,  6, 3, 0, 2121,
      0.60f, 0.40f, 0.20f, 0.35f, 0.00f, 0.45f, 0.35f, 0.50f, 0.60f, 0.20f, 4, 0.30f },

    // 21 Ångvalsen: a four-on-the-floor pipe, bellows steam puffs on the off-beats and a glowing hearth
    { "INDUSTRI", "Ångvalsen",
      { { true,  16,  4,  0, 1, 3, 0,  2,  2,  0, 0.30f, 0.40f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.85f },
        { true,  16,  4,  2, 1, 2, 3,  1,  1,  0, 0.30f, 0.50f, 0.00f, 0.00f, 0, 0.00f, -0.25f, 0.40f },
        { true,  16,  8,  1, 1, 1, 0,  4,  4,  0, 0.15f, 0.50f, 0.00f, 0.00f, 0, 0.00f,  0.30f, 0.35f },
        kOff },
      1,  7, 5, 1, 2222,
      0.90f, 0.10f, 0.10f, 0.25f, 0.00f, 0.20f, 0.40f, 0.60f, 0.80f, 0.10f, 0, 0.20f },

    // 22 Gnisturet: a spark-struck steel tick-tock, sparked chain and a high steel bell in five, showers of sparks
    { "INDUSTRI", "Gnisturet",
      { { true,  16,  2,  0, 1, 3, 1,  2,  2,  0, 0.30f, 0.30f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.85f },
        { true,  16,  8,  0, 1, 0, 2,  2,  2,  1, 0.20f, 0.80f, 0.00f, 0.00f, 0, 0.00f, -0.35f, 0.50f },
        { true,  16,  4,  2, 1, 4, 2,  3,  5,  0, 0.40f, 0.65f, 0.00f, 0.00f, 0, 0.00f,  0.35f, 0.55f },
        { true,   5,  2,  0, 1, 0, 0,  4,  6,  2, 0.50f, 0.85f, 0.00f, 0.00f, 0, 0.00f,  0.10f, 0.35f } },
      0, 11, 1, 2, 2323,
      0.85f, 0.15f, 0.20f, 0.80f, 0.00f, 0.00f, 0.40f, 0.70f, 0.50f, 0.30f, 1, 0.30f },

    // 23 Kall härdning: a cold hearth: steel and chords quenched almost at once, only the dip hiss and echo remain
    { "INDUSTRI", "Kall härdning",
      { { true,  16,  5,  1, 1, 3, 1,  3,  3,  0, 0.50f, 0.25f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.80f },
        { true,  16,  5,  3, 1, 0, 0,  5,  7,  0, 0.80f, 0.55f, 0.00f, 0.00f, 0, 0.00f, -0.30f, 0.55f },
        { true,  16,  3,  6, 1, 5, 1,  3,  3,  0, 0.75f, 0.40f, 0.00f, 0.00f, 0, 0.00f,  0.30f, 0.55f },
        kOff },
      2,  3, 7, 3, 2424,
      0.85f, 0.10f, 0.20f, 0.10f, 0.95f, 0.00f, 0.35f, 0.45f, 0.15f, 0.35f, 2, 0.35f },

    // 24 Vaxdockan: a soft music box in harmonic minor that hardly ever changes its tune, over a muffled pipe
    { "HYPNOS", "Vaxdockan",
      { { true,  16,  4,  2, 1, 3, 1,  2,  3,  0, 0.45f, 0.20f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.85f },
        { true,  16,  7,  0, 1, 0, 1,  5,  6,  1, 0.55f, 0.35f, 0.00f, 0.00f, 0, 0.00f, -0.20f, 0.65f },
        kOff,
        { true,   8,  3,  1, 1, 4, 1,  3,  5,  1, 0.60f, 0.40f, 0.00f, 0.00f, 0, 0.00f,  0.35f, 0.45f } },
      4,  2, 1, 3, 2525,
      0.97f, 0.02f, 0.40f, 0.00f, 0.00f, 0.00f, 0.35f, 0.35f, 0.30f, 0.40f, 3, 0.45f },

    // 25 Oändlig slinga: note loops longer than the rhythms slide against them and never restart
    { "HYPNOS", "Oändlig slinga",
      { { true,  16,  5,  0, 1, 3, 1,  7,  5,  0, 0.35f, 0.30f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.75f },
        { true,  12,  5,  2, 1, 1, 1,  4,  6,  0, 0.55f, 0.50f, 0.00f, 0.00f, 0, 0.00f, -0.30f, 0.50f },
        { true,  16,  3,  5, 1, 5, 1,  3,  4,  0, 0.60f, 0.45f, 0.00f, 0.00f, 0, 0.00f,  0.30f, 0.55f },
        kOff },
      3,  0, 0, 0, 2626,
      0.98f, 0.05f, 0.30f, 0.05f, 0.00f, 0.00f, 0.35f, 0.50f, 0.45f, 0.45f, 1, 0.35f },

    // 26 Triol i ässjan: every smith in sixteenth triplets: a rolling pipe bass, steel, chords and a sparked plate
    { "HYPNOS", "Triol i ässjan",
      { { true,  12,  5,  0, 2, 3, 1,  4,  4,  0, 0.35f, 0.30f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.65f },
        { true,  12,  7,  1, 2, 0, 0,  6,  6,  0, 0.40f, 0.60f, 0.00f, 0.00f, 0, 0.00f, -0.35f, 0.40f },
        { true,   9,  4,  0, 2, 5, 1,  3,  3,  0, 0.60f, 0.45f, 0.00f, 0.00f, 0, 0.00f,  0.30f, 0.45f },
        { true,   6,  2,  1, 2, 2, 2,  2,  4,  1, 0.30f, 0.70f, 0.00f, 0.00f, 0, 0.00f,  0.15f, 0.25f } },
      0,  9, 0, 2, 2727,
      0.90f, 0.05f, 0.25f, 0.20f, 0.00f, 0.00f, 0.25f, 0.50f, 0.55f, 0.30f, 2, 0.30f },

    // 27 Fyra smeder: four smiths interlocking: pipe, steel, cast iron and chain, each on its own rotation and pan
    { "HYPNOS", "Fyra smeder",
      { { true,  16,  5,  0, 1, 3, 1,  4,  4,  0, 0.35f, 0.30f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.75f },
        { true,  16,  3,  2, 1, 0, 0,  5,  6,  0, 0.50f, 0.60f, 0.00f, 0.00f, 0, 0.00f, -0.45f, 0.50f },
        { true,  16,  4,  3, 1, 1, 1,  4,  5,  0, 0.55f, 0.50f, 0.00f, 0.00f, 0, 0.00f,  0.45f, 0.50f },
        { true,  16,  3,  6, 1, 4, 0,  3,  5,  1, 0.45f, 0.65f, 0.00f, 0.00f, 0, 0.00f,  0.15f, 0.35f } },
      2,  7, 1, 3, 2828,
      0.92f, 0.05f, 0.30f, 0.15f, 0.00f, 0.05f, 0.30f, 0.50f, 0.50f, 0.30f, 1, 0.30f },

    // 28 Kvinter i dimman: roots and fifths only, soft steel and a bellows fifth chord lost in echo and a big room
    { "HYPNOS", "Kvinter i dimman",
      { { true,  16,  3,  0, 0, 3, 1,  2,  2,  0, 0.55f, 0.20f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.50f },
        { true,  16,  5,  1, 1, 0, 1,  4,  4,  0, 0.70f, 0.35f, 0.00f, 0.00f, 0, 0.00f, -0.35f, 0.35f },
        { true,  16,  2,  6, 0, 5, 3,  2,  2,  0, 0.85f, 0.30f, 0.00f, 0.00f, 0, 0.00f,  0.25f, 0.35f },
        kOff },
      5,  6, 5, 4, 2929,
      0.95f, 0.05f, 0.55f, 0.00f, 0.00f, 0.00f, 0.20f, 0.40f, 0.25f, 0.60f, 3, 0.75f },

    // 29 Frygiska verkstaden: an E Phrygian workshop: a half-step pipe bass, cast iron, minor-eleven chords and a plate hat
    { "HYPNOS", "Frygiska verkstaden",
      { { true,  16,  6,  0, 1, 3, 1,  5,  3,  0, 0.35f, 0.35f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.80f },
        { true,  16,  5,  3, 1, 1, 0,  6,  6,  0, 0.45f, 0.60f, 0.00f, 0.00f, 0, 0.00f, -0.30f, 0.45f },
        { true,  10,  3,  0, 1, 5, 1,  2,  2,  0, 0.55f, 0.45f, 0.00f, 0.00f, 0, 0.00f,  0.30f, 0.50f },
        { true,  16,  7,  1, 1, 2, 2,  1,  1,  1, 0.20f, 0.70f, 0.00f, 0.00f, 0, 0.00f,  0.45f, 0.25f } },
      1,  4, 7, 3, 3030,
      0.88f, 0.10f, 0.25f, 0.20f, 0.00f, 0.10f, 0.35f, 0.50f, 0.55f, 0.30f, 4, 0.30f },

    // 30 Smedjan brinner: the forge on fire: dense sparked rings, a thirty-second chain, dropped hits, octave leaps, a red-hot hearth
    { "KAOS", "Smedjan brinner",
      { { true,  16,  7,  0, 1, 3, 0,  5,  6,  0, 0.30f, 0.45f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.65f },
        { true,  16,  9,  2, 1, 0, 2,  6,  8,  1, 0.40f, 0.75f, 0.00f, 0.00f, 0, 0.00f, -0.40f, 0.35f },
        { true,  11,  6,  1, 1, 2, 0,  5,  7,  0, 0.35f, 0.65f, 0.20f, 0.00f, 0, 0.00f,  0.40f, 0.35f },
        { true,  16, 11,  3, 3, 4, 2,  4,  6,  1, 0.25f, 0.80f, 0.00f, 0.00f, 0, 0.00f,  0.05f, 0.20f } },
      4,  1, 2, 1, 3131,
      0.50f, 0.70f, 0.20f, 0.90f, 0.00f, 0.20f, 0.25f, 0.70f, 0.90f, 0.30f, 0, 0.30f },

    // 31 Trasig klocka: major-key bells gone wrong: rusted, detuned, dropping strokes and jumping octaves, no bass
    { "KAOS", "Trasig klocka",
      { kOff,
        { true,  16,  5,  0, 1, 1, 0,  5,  8,  0, 0.75f, 0.55f, 0.00f, 0.00f, 0, 0.00f, -0.30f, 0.70f },
        { true,  13,  4,  2, 1, 0, 1,  4,  6,  0, 0.80f, 0.45f, 0.20f, 0.00f, 0, 0.00f,  0.30f, 0.60f },
        { true,   7,  3,  0, 1, 2, 0,  3,  5,  1, 0.60f, 0.70f, 0.00f, 0.00f, 0, 0.00f,  0.10f, 0.35f } },
      7,  0, 6, 0, 3232,
      0.55f, 0.60f, 0.40f, 0.10f, 0.00f, 0.50f, 0.00f, 0.45f, 0.40f, 0.35f, 4, 0.50f },

    // 32 Studsgalen: every hammer bounces wildly: bass, steel and chain re-striking under chaos
    { "KAOS", "Studsgalen",
      { { true,  16,  3,  0, 1, 3, 1,  3,  4,  0, 0.30f, 0.35f, 0.80f, 0.00f, 0, 0.00f,  0.00f, 0.90f },
        { true,  16,  3,  5, 1, 0, 0,  4,  6,  1, 0.40f, 0.65f, 1.00f, 0.00f, 0, 0.00f, -0.35f, 0.55f },
        { true,  12,  2,  3, 1, 4, 0,  3,  5,  0, 0.45f, 0.60f, 0.70f, 0.00f, 0, 0.00f,  0.35f, 0.55f },
        kOff },
      3,  8, 4, 2, 3333,
      0.60f, 0.50f, 0.20f, 0.30f, 0.00f, 0.10f, 0.45f, 0.55f, 0.55f, 0.25f, 1, 0.30f },

    // 33 Minnet sviker: the note loops forget themselves: almost every slot redrawn each period, never restarting
    { "KAOS", "Minnet sviker",
      { { true,  16,  5,  2, 1, 3, 1,  6,  6,  0, 0.35f, 0.30f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.80f },
        { true,  16,  6,  0, 1, 0, 1,  8, 10,  0, 0.60f, 0.50f, 0.00f, 0.00f, 0, 0.00f, -0.30f, 0.55f },
        { true,  16,  3,  4, 1, 5, 1,  3,  4,  0, 0.65f, 0.45f, 0.00f, 0.00f, 0, 0.00f,  0.30f, 0.55f },
        kOff },
      0,  9, 1, 0, 3434,
      0.10f, 0.45f, 0.30f, 0.10f, 0.00f, 0.10f, 0.35f, 0.50f, 0.45f, 0.45f, 3, 0.40f },

    // 34 Hela kedjan: all four smiths chained in a circle of chain-metal strikes, under chaos
    { "KAOS", "Hela kedjan",
      { { true,  16,  4,  0, 1, 3, 1,  3,  4,  0, 0.35f, 0.35f, 0.00f, 0.60f, 0, 0.00f,  0.00f, 0.95f },
        { true,  16,  3,  2, 1, 4, 0,  5,  7,  0, 0.50f, 0.60f, 0.00f, 0.60f, 0, 0.00f, -0.35f, 0.55f },
        { true,  16,  3,  5, 1, 4, 2,  4,  6,  0, 0.45f, 0.55f, 0.00f, 0.55f, 0, 0.00f,  0.35f, 0.55f },
        { true,  16,  2,  9, 1, 4, 0,  3,  5,  1, 0.40f, 0.70f, 0.00f, 0.50f, 0, 0.00f,  0.10f, 0.35f } },
      1,  2, 3, 3, 3535,
      0.70f, 0.40f, 0.20f, 0.30f, 0.00f, 0.15f, 0.45f, 0.50f, 0.55f, 0.25f, 2, 0.30f },

    // 35 Rost och ärg: corroded iron, plate, dub stabs and steel: heavy rust, detuned modes, short rings, chaos
    { "KAOS", "Rost och ärg",
      { { true,  16,  5,  1, 1, 1, 1,  4,  5,  0, 0.40f, 0.30f, 0.00f, 0.00f, 0, 0.00f,  0.00f, 0.85f },
        { true,  16,  4,  3, 1, 2, 0,  5,  7,  0, 0.55f, 0.50f, 0.00f, 0.00f, 0, 0.00f, -0.30f, 0.60f },
        { true,  16,  2,  6, 1, 5, 0,  2,  3,  0, 0.60f, 0.40f, 0.00f, 0.00f, 0, 0.00f,  0.30f, 0.60f },
        { true,   9,  3,  2, 1, 0, 2,  3,  5,  1, 0.50f, 0.60f, 0.00f, 0.00f, 0, 0.00f,  0.10f, 0.35f } },
      0, 10, 2, 2, 3636,
      0.65f, 0.45f, 0.25f, 0.20f, 0.00f, 0.85f, 0.40f, 0.50f, 0.60f, 0.40f, 1, 0.35f },
};

static_assert (std::size (kTable) == 36, "the library holds six categories of six presets");

} // namespace

const std::vector<Preset>& presets()
{
    static const std::vector<Preset> library (std::begin (kTable), std::end (kTable));
    return library;
}

} // namespace sm
