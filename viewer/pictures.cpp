/*
 * Draws the viewer's button pictures and its About picture from rows of characters and registers
 * them as bitmap resources. Colour gives each character its colour, PackedBitmap turns rows into
 * the bytes of an uncompressed 24-bit bitmap, and AddViewerPictures runs every picture through it
 * for the given module. The button pictures are literal rows, while the About picture is computed
 * point by point.
 */
#include "viewer/pictures.h"

#include <algorithm>
#include <cstring>

namespace {
// The rows run from top to bottom and point to string literals. Their number and length are not
// checked here; AddViewerPictures brings them to size.
struct Picture {
    unsigned id;
    std::vector<const char*> rows;
};

// Values are written as 0xRRGGBB. The dot has no case of its own: it and any unknown character
// give the light grey background, so a mistyped character shows up as background and not as an
// error.
uint32_t Colour(char c) {
    switch (c) {
    case '#': return 0x000000;
    case 'w': return 0xFFFFFF;
    case 'g': return 0x808080;
    case 'b': return 0x0000C0;
    case 'r': return 0xC00000;
    case 'y': return 0xFFFF00;
    case 'c': return 0x00C0C0;
    case 'n': return 0x008000;
    default: return 0xC0C0C0;
    }
}

// Writes the lowest byte first, as the bitmap format requires: 40 becomes 28 00 00 00 in
// hexadecimal.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// The table is built on the first call and kept, so the reference stays valid afterwards. Each
// number is the resource identifier the picture is registered under, so it must match the one its
// button asks for.
const std::vector<Picture>& Pictures() {
    static const std::vector<Picture> pictures = {
        {20006, // open: a folder
         {"................", "................", "................", "...........#....", "..........#.#.#.",
          ".###.........##.", "#yyy#.......###.", "#ywyw#######....", "#wyyyyyyyyy#....", "#yyy###########.",
          "#yy#ggggggggg#..", "#y#ggggggggg#...", "##ggggggggg#....", "###########.....", "................",
          "................"}},
        {6002, // print: a printer
         {"................", "................", "....#########...", "....#wwwwwww#...", "....#w#####w#...",
          "....#wwwwwww#...", "...#########....", "..#ggggggggg#...", ".###########w#..", ".#ggggggggg#w#..",
          ".#gggggnngg#ww#.", ".###########ww#.", "..#ggggggggg#w#.", "...###########..", "................",
          "................"}},
        {6000, // edit: a pencil over a sheet
         {"................", ".#########......", ".#wwwwwww#...##.", ".#w####ww#..#rr#", ".#wwwwwww#.#yy#.",
          ".#w###www#.#y#..", ".#wwwwww#yy#....", ".#w####w#y#.....", ".#wwwww#yy#.....", ".#w###w##y#.....",
          ".#wwwww###......", ".#w####ww#......", ".#wwwwwww#......", ".#########......", "................",
          "................"}},
        {6010, // pan: four arrows
         {"................", ".......#........", "......###.......", ".....#####......", ".......#........",
          "...#...#...#....", "..##...#...##...", ".##############.", "..##...#...##...", "...#...#...#....",
          ".......#........", ".....#####......", "......###.......", ".......#........", "................",
          "................"}},
        {6040, // rotate the model: a cube and an arc
         {"................", "....#####.......", "...#...##.......", "..#####.#.......", "..#...#.#.......",
          "..#...#.#.......", "..#...##........", "..#####.........", "............#...", ".#..........##..",
          ".#.........###..", ".##........#....", "..###....##.....", "....######......", "................",
          "................"}},
        {6070, // rotate: a circle of arrows
         {"................", ".....######.....", "...##......##...", "..#..........#..", ".#............#.",
          ".#...........###", "#.............#.", "#...............", "#..............#", ".#.............#",
          "###...........#.", ".#............#.", "..#..........#..", "...##......##...", ".....######.....",
          "................"}},
        {6042, // zoom in and out: a magnifier with both signs
         {"................", "....#####.......", "...#wwwww#......", "..#ww#www#w#....", "..#w###w###w#...",
          "..#ww#wwwwww#...", "..#wwwwwwwww#...", "...#wwwwwww#....", "....#######.....", "..........##....",
          "...........##...", "............##..", ".............##.", "..............#.", "................",
          "................"}},
        {6012, // refresh: two arrows round
         {"................", "......#####.....", "....##.....#....", "...#.........#..", "..#...........#.",
          "..#.........#####", ".#............#.", ".#..........................", "..#.......#.....",
          "#####.........#.", ".#...........#..", "..#.........#...", "....#.....##....", ".....#####......",
          "................", "................"}},
        {6014, // reread: a sheet and an arrow
         {"................", ".########.......", ".#wwwwww##......", ".#wwwwww#w#.....", ".#w####w####....",
          ".#wwwwwwwww#....", ".#w######ww#....", ".#wwwwwwwww#.b..", ".#w######ww#.bb.", ".#wwwwwwwww#bbbb",
          ".#w######ww#.bb.", ".#wwwwwwwww#.b..", ".###########....", "................", "................",
          "................"}},
        {6024, // show all: a frame with four corners out
         {"................", ".###.......###..", ".##.........##..", ".#.#.......#.#..", "....#######.....",
          "....#wwwww#.....", "....#wbbbw#.....", "....#wbbbw#.....", "....#wwwww#.....", "....#######.....",
          ".#.#.......#.#..", ".##.........##..", ".###.......###..", "................", "................",
          "................"}},
        {6016, // fit the window: a window round a picture
         {"................", ".##############.", ".#bbbbbbbbbbbb#.", ".##############.", ".#wwwwwwwwwwww#.",
          ".#w#########ww#.", ".#w#nnnnnnn#ww#.", ".#w#nnnnnnn#ww#.", ".#w#nnnnnnn#ww#.", ".#w#########ww#.",
          ".#wwwwwwwwwwww#.", ".#wwwwwwwwwwww#.", ".##############.", "................", "................",
          "................"}},
        {6018, // zoom by frame: a dashed frame and a magnifier
         {"................", ".#.#.#.#.#......", "..........#.....", ".#..............", "..........#.....",
          ".#....####......", ".....#wwww#.....", ".#..#wwwwww#....", "....#wwwwww#....", ".#..#wwwwww#....",
          ".....#wwww#.....", "......#####.....", "..........##....", "...........##...", "............##..",
          "................"}},
        {6020, // zoom in: a magnifier with a plus
         {"................", "....#####.......", "...#wwwww#......", "..#www#www#.....", "..#www#www#.....",
          "..#w#####w#.....", "..#www#www#.....", "..#www#www#.....", "...#wwwww#......", "....######......",
          "..........##....", "...........##...", "............##..", ".............##.", "................",
          "................"}},
        {6022, // zoom out: a magnifier with a minus
         {"................", "....#####.......", "...#wwwww#......", "..#wwwwwww#.....", "..#wwwwwww#.....",
          "..#w#####w#.....", "..#wwwwwww#.....", "..#wwwwwww#.....", "...#wwwww#......", "....######......",
          "..........##....", "...........##...", "............##..", ".............##.", "................",
          "................"}},
        {24310, // end: a door with an arrow
         {"................", "....########....", "....#gggggg#....", "....#g#gggg#....", "....#g##ggg#....",
          ".r..#g###gg#....", ".rr.#g###gg#....", "rrrr#g###gg#....", ".rr.#g###gg#....", ".r..#g###gg#....",
          "....#g###gg#....", "....#g##ggg#....", "....#g#gggg#....", "....########....", "................",
          "................"}},
    };
    return pictures;
}

// The About picture: a drawing sheet with its frame and title block, 45 x 45.
std::vector<const char*> AboutPicture() {
    // The strings live in a static because the function hands out pointers into them; with a local
    // vector those would dangle on return.
    static std::vector<std::string> rows;
    if (rows.empty()) {
        for (int y = 0; y < 45; ++y) {
            std::string row(45, '.');
            for (int x = 0; x < 45; ++x) {
                // The sheet covers columns 4 to 40 and rows 2 to 42, leaving a margin of
                // background around it.
                bool sheet = x >= 4 && x < 41 && y >= 2 && y < 43;
                bool edge = sheet && (x == 4 || x == 40 || y == 2 || y == 42);
                bool frame = x >= 8 && x <= 37 && y >= 5 && y <= 39 && (x == 8 || x == 37 || y == 5 || y == 39);
                // Only the left side, the top and one dividing line are drawn; the frame at column
                // 37 and row 39 closes the block on the other two sides.
                bool block = x >= 20 && x <= 37 && y >= 32 && y <= 39 && (x == 20 || y == 32 || y == 36);
                // A ring around column 20, row 18, with radii from 6 to 8, compared as squares to
                // stay in whole numbers. The point (26, 18) gives 36 and belongs to it; the centre
                // gives 0 and does not.
                bool part = (x - 20) * (x - 20) + (y - 18) * (y - 18) <= 64 &&
                            (x - 20) * (x - 20) + (y - 18) * (y - 18) >= 36;
                // The order of the tests sets what lies on top: lines cover the ring, and the ring
                // covers the sheet. So (4, 2) is '#', (26, 18) is 'b', (20, 18) is 'w' and (0, 0)
                // is '.'.
                row[size_t(x)] = edge || frame || block ? '#' : part ? 'b' : sheet ? 'w' : '.';
            }
            rows.push_back(row);
        }
    }
    // Pointers are gathered only once all rows are in place, since a growing vector may move its
    // strings.
    std::vector<const char*> out;
    for (const std::string& r : rows) out.push_back(r.c_str());
    return out;
}
} // namespace

// Produces the info header and the pixels without a file header, which is the form a bitmap
// resource has. The longest row sets the width, and shorter ones are filled with background.
std::vector<uint8_t> PackedBitmap(const std::vector<const char*>& rows) {
    int width = 0;
    for (const char* r : rows) width = std::max(width, int(std::strlen(r)));
    const int height = int(rows.size());
    // Each line of pixels is rounded up to a multiple of four bytes. A width of 16 needs 48 bytes
    // and stays at 48; a width of 45 needs 135 and becomes 136.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> out;
    // The header's own size: the eleven fields written from here to the pixel loop add up to these
    // 40 bytes, so none may be added or dropped.
    Put32(out, 40);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height)); // bottom-up
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0); // uncompressed
    // The pixel bytes including padding: 48 * 16 = 768 for a button picture, 136 * 45 = 6120 for
    // the About picture.
    Put32(out, uint32_t(stride * height));
    // Pixels per metre across and then down, about 96 to the inch.
    Put32(out, 3780);
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
    // The positive height in the header means the bottom line is stored first, so the rows are
    // taken from last to first; otherwise the picture would stand on its head.
    for (int y = height - 1; y >= 0; --y) {
        const char* r = rows[size_t(y)];
        size_t length = std::strlen(r);
        for (int x = 0; x < width; ++x) {
            // The length test keeps the read inside a row that is shorter than the widest one.
            uint32_t c = Colour(size_t(x) < length ? r[x] : '.');
            // Bytes go out as blue, green, red: the red 0xC00000 is stored as 00 00 C0.
            out.push_back(uint8_t(c));
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c >> 16));
        }
        // Fills the line up to the stride; at width 45 that is a single zero byte.
        for (int pad = width * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

// Has to run before anything looks these pictures up in the module.
void AddViewerPictures(plat::HINSTANCE module) {
    for (const Picture& p : Pictures()) {
        // Every button picture is 16 x 16: longer rows are cut.
        std::vector<std::string> cut;
        // Counting to 16 whatever the table holds also supplies missing rows, which start empty
        // and become all background.
        for (size_t i = 0; i < 16; ++i) {
            std::string row = i < p.rows.size() ? p.rows[i] : "";
            // Cuts and fills in one step: a row of 20 characters loses its last four, and one of
            // 10 gains six dots.
            row.resize(16, '.');
            cut.push_back(row);
        }
        // These pointers refer to the strings in cut, which is complete by now and outlives the
        // call; PackedBitmap returns bytes of its own.
        std::vector<const char*> rows;
        for (const std::string& r : cut) rows.push_back(r.c_str());
        plat::AddRawResource(module, plat::RT_BITMAP, plat::ResId(p.id), PackedBitmap(rows));
    }
    // The About picture skips the 16 x 16 trimming and keeps its 45 x 45 size.
    plat::AddRawResource(module, plat::RT_BITMAP, plat::ResId(6100u), PackedBitmap(AboutPicture()));
}
