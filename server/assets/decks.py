"""The church's decks: the 38-slide Sunday template, the twelve birthday slides and the holiday and
activity theme slides.

The interface fills these slides by element id, by shape name, by counted run index (every
`<a:r>` with non-empty text, in document order across the slide) and by the template's own
wording. The comments at each slide say which of those a slide carries; the validator in
`ui/presentation/template.test.ts` checks them, so an edit here that would leave a filler without
its target fails the tests.
"""

from __future__ import annotations

from ooxml import (EN, EN_BODY, KAI, SLAB, SLIDE_H, SLIDE_W, Box, Slide, gradient_bg, para,
                   picture, rect, run, shape, solid_bg)

# The one palette of the deck.
NAVY = "0B5394"       # header bars (the interface recognises this blue as a header)
DEEP = "0B2545"       # top of the section-title gradient
INK = "1E2D31"        # theme dk2: reading text, announcement background
PAPER = "F7F4EE"      # reading slides
FOOTER = "CFD8DC"     # footer bars (recognised as a footer when full width at the bottom)
GOLD = "C9A227"
SOFT_GOLD = "E9C46A"
MAROON = "8B1538"     # birthday text
MUTED = "5B6B70"
MIST = "DCE6EE"
WHITE = "FFFFFF"

CHURCH_ZH = "恩泉華人基督教會"
CHURCH_EN = "Living Spring Chinese Christian Church"

MARGIN = 457200
HEADER_H = 880000
FOOTER_Y = 4800000
CONTENT_W = SLIDE_W - 2 * MARGIN

SECTION_BG = gradient_bg([(0, DEEP), (100000, NAVY)])
PAPER_BG = solid_bg(PAPER)


# --- shared pieces ----------------------------------------------------------------------------


def header(sid: int, zh: str, en: str) -> str:
    """The blue header bar; two runs (Chinese title, English title)."""
    return shape(sid, "Header", Box(0, 0, SLIDE_W, HEADER_H),
                 [para([run(zh, 3600, WHITE, b=True), run(" " + en, 2000, MIST, font=EN_BODY)])],
                 fill=NAVY, anchor="ctr", insets=(MARGIN, 45700, MARGIN, 45700))


def footer(sid: int) -> str:
    """The grey footer bar with the church's name, reaching the bottom edge."""
    return shape(sid, "Footer", Box(0, FOOTER_Y, SLIDE_W, SLIDE_H - FOOTER_Y),
                 [para([run(CHURCH_ZH, 1200, INK, b=True), run("  " + CHURCH_EN, 1100, MUTED, font=EN_BODY)])],
                 fill=FOOTER, anchor="ctr", insets=(MARGIN, 0, MARGIN, 0))


def reading(zh: str, en: str, body: list[str], body_box: Box | None = None) -> Slide:
    """A light reading slide: header bar, one body box, footer bar."""
    box = body_box or Box(MARGIN, HEADER_H + 250000, CONTENT_W, FOOTER_Y - HEADER_H - 450000)
    return Slide(PAPER_BG).add(header(2, zh, en), shape(3, "Body", box, body), footer(4))


def section_title(zh: str, en: str) -> Slide:
    """A section title: the Chinese name large, the English name small beneath, a cross above."""
    s = Slide(SECTION_BG)
    cross = s.image("cross.png")
    return s.add(
        picture(2, "Cross", Box((SLIDE_W - 420000) // 2, 900000, 420000, 560000), cross),
        shape(3, "Section Title", Box(MARGIN, 1600000, CONTENT_W, 1200000),
              [para(run(zh, 6000, WHITE, b=True, font=KAI), algn="ctr")], anchor="b"),
        rect(4, "Rule", Box((SLIDE_W - 900000) // 2, 2920000, 900000, 22860), SOFT_GOLD),
        shape(5, "Section Subtitle", Box(MARGIN, 3020000, CONTENT_W, 700000),
              [para(run(en, 2400, MIST, font=EN_BODY), algn="ctr")], anchor="t"),
    )


# --- the Sunday template ----------------------------------------------------------------------


def cover() -> Slide:
    # Element 265 is the cover line: the date filler rewrites its text and sets its y to 987000.
    # It stays below 15 % of the slide height so the interface keeps its 18 spaces.
    s = Slide(gradient_bg([(0, PAPER), (100000, "EAE2D3")]))
    cross = s.image("cross.png")
    line = [run("06/14/2026", 3400, b=True, font=EN), run(" " * 18, 3400, b=True, font=EN),
            run("11:00 ", 3400, b=True, font=EN), run("主日崇拜", 3400, b=True, font=EN, lang="en-US")]
    return s.add(
        shape(2, "Church Name", Box(0, 0, SLIDE_W, 760000),
              [para([run(CHURCH_ZH, 3000, WHITE, b=True), run("   " + CHURCH_EN, 1600, MIST, font=EN_BODY)],
                    algn="ctr")], fill=NAVY, anchor="ctr"),
        shape(265, "Cover Line", Box(0, 987000, SLIDE_W, 640080), [para(line, algn="ctr")],
              wrap="none", anchor="t"),
        rect(3, "Rule", Box((SLIDE_W - 2400000) // 2, 1720000, 2400000, 22860), GOLD),
        picture(4, "Cross", Box((SLIDE_W - 420000) // 2, 1850000, 420000, 560000), cross),
        shape(5, "Welcome", Box(MARGIN, 2480000, CONTENT_W, 900000), [
            para(run("歡迎您來到神的家", 3600, NAVY, b=True, font=KAI), algn="ctr"),
            para(run("Welcome to the house of God", 1800, MUTED, font=EN_BODY), algn="ctr", before=200),
        ]),
        shape(7, "Welcome Verse", Box(MARGIN, 3550000, CONTENT_W, 1150000), [
            para([run("「你們要嘗嘗主恩的滋味，便知道他是美善；投靠他的人有福了！」", 1800, INK, font=KAI),
                  run("  詩篇 34:8", 1400, GOLD)], algn="ctr", after=300),
            para(run("Oh taste and see that Yahweh is good. Blessed is the man who takes refuge in him.  Psalm 34:8",
                     1300, MUTED, i=True, font=EN_BODY), algn="ctr"),
        ], anchor="ctr"),
        footer(6),
    )


def pre_service() -> Slide:
    # Element 276: the chair's name is appended as a new paragraph. It has no fill and sits
    # between 28 % and 50 % from the top with more than 35 % of the height (the prayer role).
    s = Slide(PAPER_BG)
    cross = s.image("cross.png")
    return s.add(
        picture(2, "Cross", Box((SLIDE_W - 390000) // 2, 640000, 390000, 520000), cross),
        shape(276, "Pre-service Prayer", Box(MARGIN, 1500000, CONTENT_W, 2300000), [
            para(run("會前禱告", 5400, NAVY, b=True, font=KAI), algn="ctr"),
            para(run("Pre-service Prayer", 2400, MUTED, font=EN_BODY), algn="ctr", before=300),
        ], anchor="t"),
        footer(3),
    )


def scripture_intro() -> Slide:
    # Runs 0-3 are the fixed heading, run 4 the book, run 5 the reference (one paragraph).
    return Slide(PAPER_BG).add(
        header(2, "讀經", "Scripture Reading"),
        shape(3, "Scripture Reference", Box(MARGIN, 1350000, CONTENT_W, 3100000), [
            para([run("經文", 3600, GOLD, b=True), run("：", 3600, GOLD, b=True),
                  run("箴言 Proverbs   ", 3600, NAVY, b=True), run(" 15:1-11", 3600, NAVY, b=True, font=EN)],
                 algn="ctr", after=1800),
            para(run("請會眾起立，一同恭讀神的話語", 2800, INK), algn="ctr", after=600),
            para(run("Please stand for the reading of God’s Word", 2000, MUTED, i=True, font=EN_BODY), algn="ctr"),
        ], anchor="t"),
        footer(4),
    )


CHINESE_PAGE = ("1 回答柔和，使怒消退；言語暴戾，觸動怒氣。 2 智慧人的舌善發知識；愚昧人的口吐出愚昧。 "
                "3 耶和華的眼目無處不在；惡人善人，他都鑒察。 4 溫良的舌是生命樹；乖謬的嘴使人心碎。 "
                "5 愚妄人藐視父親的管教；領受責備的，得著見識。 6 義人家中多有財寶；惡人得利反受擾害。")
ENGLISH_PAGE = ("1 A gentle answer turns away wrath, but a harsh word stirs up anger. "
                "2 The tongue of the wise commends knowledge, but the mouths of fools gush out folly. "
                "3 Yahweh’s eyes are everywhere, keeping watch on the evil and the good. "
                "4 A gentle tongue is a tree of life, but deceit in it crushes the spirit. "
                "5 A fool despises his father’s correction, but he who heeds reproof shows prudence. "
                "6 In the house of the righteous is much treasure, but the income of the wicked brings trouble. "
                "7 The lips of the wise spread knowledge; not so with the heart of fools.")

SCRIPTURE_BODY = dict(anchor="t", insets=(91425, 91425, 91425, 91425))


def scripture_chinese() -> Slide:
    # Element 294: the Chinese text box, 703.25 x 422.98 pt, from the top edge; the fitting of
    # the pages assumes exactly this box. Copies of this slide carry the further pages.
    body = para(run(CHINESE_PAGE, 3300, scheme="dk2", lang="zh-Hant"), end_sz=3300)
    return Slide(PAPER_BG).add(
        shape(294, "Chinese Scripture", Box(106362, 0, 8931275, 5371846), [body], **SCRIPTURE_BODY))


def scripture_english() -> Slide:
    # Element 299: the English text box, 703.25 x 395.72 pt.
    body = para(run(ENGLISH_PAGE, 2500, scheme="dk2", font=EN, lang="en"), line=100000, end_sz=2500)
    return Slide(PAPER_BG).add(
        shape(299, "English Scripture", Box(106362, 58928, 8931275, 5025644), [body], **SCRIPTURE_BODY))


def communion_reading(zh_title: str, en_title: str, verse_zh: str, ref_zh: str, verse_en: str, ref_en: str) -> Slide:
    return reading(zh_title, en_title, [
        para(run(verse_zh, 2800, INK), after=400, line=105000),
        para(run(ref_zh, 1800, GOLD, b=True), algn="r", after=900),
        para(run(verse_en, 1800, MUTED, i=True, font=EN_BODY)),
        para(run(ref_en, 1600, GOLD, b=True, font=EN_BODY), algn="r"),
    ])


def offering_report() -> Slide:
    # Runs: 0-2 heading; 3-4 verse; 5 "上週奉獻", 6 ":", 7 date, 8-11 single spaces (emptied when
    # a date is given); rows [Chinese label][English label][amount][" "] at 12-15 and 16-19, and
    # the total at 20-22. The amounts box is re-centred by the interface on every fill.
    heading = shape(2, "Offering Heading", Box(0, 0, SLIDE_W, 980000), [para([
        run("奉獻報告", 3600, WHITE, b=True), run("  ", 3600, WHITE),
        run("Church Tithes and Offering Report", 2000, MIST, font=EN_BODY)])],
        fill=NAVY, anchor="ctr", wrap="square", insets=(MARGIN, 45700, MARGIN, 45700))

    def row(zh: str, en: str, amount: str, tail: bool = True) -> str:
        runs = [run(zh + " ", 3000, INK, b=True), run(en + "  ", 2400, MUTED, font=EN_BODY),
                run(amount, 3200, NAVY, b=True, font=EN)]
        if tail:
            runs.append(run(" ", 3200, NAVY, font=EN))
        return para(runs, algn="ctr", after=900)

    amounts = shape(3, "Offering Amounts", Box(MARGIN, 1120000, CONTENT_W, 3550000), [
        para([run("「捐得樂意的人是神所喜愛的。」", 2000, GOLD, font=KAI),
              run("  哥林多後書 9:7", 1400, MUTED)], algn="ctr", after=1400),
        para([run("上週奉獻", 2600, INK, b=True), run(":", 2600, INK, b=True), run("06/07/2026", 2600, INK, b=True, font=EN),
              run(" ", 2600, INK), run(" ", 2600, INK), run(" ", 2600, INK), run(" ", 2600, INK)],
             algn="ctr", after=1400),
        row("十一奉獻", "(Tithes):", "$3,260.00"),
        row("其他奉獻", "(Other):", "$3,000.00"),
        row("總計", "(Total):", "$6,260.00", tail=False),
    ], wrap="none", anchor="t")
    return Slide(PAPER_BG).add(heading, amounts, footer(4))


def birthday_slide(month: int, sample_names: list[list[str]] | None) -> Slide:
    # Element 399 anchors the names grid (the interface replaces it by one box per name, in the
    # left 60 % between the title band and the footer text). The title holds the month; the footer
    # text keeps the two blessing sentences. Ids 12001-12012, 12090 and 12091 are left free for
    # the generated boxes.
    s = Slide(solid_bg("FFF8F2"))
    cake = s.image("cake.png")
    title = shape(2, "Title", Box(0, 0, SLIDE_W, 892800), [para([
        run("❤️", 4000, "FF0000"), run(f"{month}月份生日的家人們", 3000, MAROON, b=True, font=KAI),
        run("❤️", 4000, "FF0000")], algn="ctr")], fill="FBE4E8", anchor="ctr", wrap="none", insets=(91425, 0, 91425, 0))
    if sample_names:
        names = [para(run("    ".join(row), 2800, MAROON, b=True), after=1200) for row in sample_names]
    else:
        names = [para(run(" ", 2800, MAROON, b=True))]
    grid = shape(399, "Birthday Names", Box(40000, 900000, 5400000, 2750000), names, anchor="ctr",
                 insets=(228600, 45700, 91425, 45700))
    blessing = shape(4, "Blessing", Box(40000, 3894775, 5400000, 1150000), [
        para(run("我們將在午餐聚會時禱告祝福", 2600, MAROON, b=True), line=135000),
        para(run(" 唱生日歌與享用生日蛋糕", 2600, MAROON, b=True), line=135000),
    ], anchor="t", insets=(228600, 45700, 91425, 45700))
    decoration = picture(5, "Birthday Cake", Box(5580000, 1000000, 3400000, 3400000), cake, alpha=78000)
    return s.add(title, grid, blessing, decoration)


def announcement(title: str, body: list[str]) -> Slide:
    # Exactly one title box (anchored at the bottom, under 2000000 EMU tall) and one body box
    # (anchored at the top, at least 2000000 tall); nothing else may match either rule, or the
    # announcement filler would write into it. Text is the theme's lt1 on a dark ground.
    # No pictures: theme and custom slides are copies that take this slide's XML while their
    # relationships are renumbered, so the slide must not refer to any relationship. The cross
    # is drawn with two bars instead.
    cross_x = SLIDE_W - MARGIN - 300000
    return Slide(solid_bg(INK)).add(
        rect(2, "Accent", Box(MARGIN, 1330000, 1100000, 38100), GOLD),
        rect(5, "Cross", Box(cross_x + 120000, 380000, 60000, 420000), SOFT_GOLD),
        rect(6, "Cross Bar", Box(cross_x, 480000, 300000, 60000), SOFT_GOLD),
        shape(3, "Announcement Title", Box(MARGIN, 230000, CONTENT_W - 600000, 1050000),
              [para(run(title, 3000, scheme="lt1", b=True, font=SLAB))], anchor="b"),
        shape(4, "Announcement Body", Box(MARGIN, 1480000, CONTENT_W, 3400000),
              [para(run(line, 3000, scheme="lt1"), after=400) for line in body], anchor="t"),
    )


def baptism() -> Slide:
    # Run 3 is the date of the baptism.
    return reading("洗禮", "Baptism", [
        para([run("受洗典禮：", 3600, NAVY, b=True), run("7月5日主日", 3600, NAVY, b=True)], algn="ctr", after=1800),
        para(run("有意受洗的弟兄姊妹，請向牧師報名並參加受洗班。", 2800, INK), algn="ctr", after=600),
        para(run("Those who wish to be baptised, please speak with the pastor.", 2000, MUTED, i=True,
                 font=EN_BODY), algn="ctr"),
    ])


def meetings(tag_zh: str, tag_en: str, rows: list[tuple[str, str, str]]) -> Slide:
    # Every paragraph of the meetings box begins with 週 and a day, and holds a time, 晚上, 半夜 or
    # 本週暫停, which is how the interface lays it out as a timetable.
    lines = []
    for day, when, what in rows:
        # The time and the meeting share one run: the interface lays the line out as the day on
        # the left and, from the run with the time, the rest on the right.
        lines.append(para([run(day, 2800, NAVY, b=True), run("     ", 2800, INK), run(f"{when}   {what}", 2800, INK)],
                          after=700))
    return Slide(PAPER_BG).add(
        header(2, "教會本週聚會", "This Week at Church"),
        shape(3, "Meetings", Box(MARGIN + 200000, 1100000, 5700000, 3550000), lines, wrap="none", anchor="t",
              insets=(45700, 45700, 45700, 45700)),
        shape(4, "Schedule", Box(6500000, 1180000, 2186800, 1000000), [
            para(run(tag_zh, 2000, WHITE, b=True), algn="ctr"),
            para(run(tag_en, 1400, MIST, font=EN_BODY), algn="ctr")], fill=GOLD, anchor="ctr"),
        shape(5, "Welcome Note", Box(6500000, 2400000, 2186800, 1800000), [
            para(run("歡迎弟兄姊妹踴躍參加！", 1800, INK), algn="ctr", after=600),
            para(run("Everyone is welcome.", 1400, MUTED, i=True, font=EN_BODY), algn="ctr")], anchor="ctr"),
        footer(6),
    )


def staff_meeting() -> Slide:
    # Runs: 0 year and month, 1 "月同工會"; 3 the date, 4-5 emptied, 6 becomes "於", 9 the times.
    head = shape(2, "Staff Meeting Heading", Box(0, 0, SLIDE_W, HEADER_H), [para([
        run("2026年6", 3600, WHITE, b=True), run("月同工會", 3600, WHITE, b=True),
        run(" Staff Meeting", 2000, MIST, font=EN_BODY)])], fill=NAVY, anchor="ctr", insets=(MARGIN, 45700, MARGIN, 45700))
    body = shape(3, "Staff Meeting Details", Box(MARGIN, 1250000, CONTENT_W, 3300000), [
        para([run("下主日(6/21/2026)", 3200, NAVY, b=True), run(" ", 3200, INK), run("中午", 3200, INK),
              run("於", 3200, INK), run("副堂舉行", 3200, INK)], algn="ctr", after=1200),
        para([run("時間：", 3000, GOLD, b=True), run("12:45 pm- 2:00 pm ", 3000, INK, b=True, font=EN)],
             algn="ctr", after=1200),
        para(run("請各部同工準時出席，一同禱告、計劃服事。", 2600, INK), algn="ctr", after=600),
        para(run("All ministry leaders are warmly invited.", 1800, MUTED, i=True, font=EN_BODY), algn="ctr"),
    ])
    return Slide(PAPER_BG).add(head, body, footer(4))


def rotation() -> Slide:
    # Run 0 (the heading, holding 清潔服事輪值表) and run 1 (the notice) are rewritten per quarter.
    head = shape(2, "Rotation Heading", Box(0, 0, SLIDE_W, HEADER_H),
                 [para(run("本季度(7-9 月)的清潔服事輪值表 ", 3400, WHITE, b=True))], fill=NAVY, anchor="ctr",
                 insets=(MARGIN, 45700, MARGIN, 45700))
    body = shape(3, "Rotation Notice", Box(MARGIN + 300000, 1400000, CONTENT_W - 600000, 3100000), [
        para(run("本季度(7-9 月)的服事輪值表 已張貼在各個佈告欄與後堂冰箱上，請家人們前往查看！", 3200, INK),
             line=120000, after=1800),
        para(run("The service and cleaning rosters for this quarter are posted on the notice boards and the "
                 "kitchen fridge.", 2000, MUTED, i=True, font=EN_BODY)),
    ])
    return Slide(PAPER_BG).add(head, rect(4, "Accent", Box(MARGIN, 1400000, 76200, 2200000), GOLD), body, footer(5))


def future_testimony() -> Slide:
    # Run 0 is the heading (下主日 + date + 見證分享), run 1 the date; the body below the heading
    # holds 是見證 and 讓我們一起來.
    head = shape(2, "Testimony Heading", Box(0, 0, SLIDE_W, HEADER_H),
                 [para(run("下主日8/30見證分享", 3600, WHITE, b=True))], fill=NAVY, anchor="ctr",
                 insets=(MARGIN, 45700, MARGIN, 45700))
    body = shape(3, "Testimony Invitation", Box(MARGIN, 1300000, CONTENT_W, 3300000), [
        para([run("8/30", 3200, NAVY, b=True, font=EN), run(" 主日崇拜中，將有弟兄姊妹分享神在他們生命中的作為。", 3000, INK)],
             line=120000, after=1200),
        para(run("每一個生命的故事都是見證，讓我們一起來聆聽、一起來感恩！", 3000, INK), line=120000, after=1200),
        para(run("Come and hear what God has done.", 2000, MUTED, i=True, font=EN_BODY)),
    ])
    return Slide(PAPER_BG).add(head, body, footer(4))


def service_roster() -> Slide:
    # Runs: 0 next week's heading; 1 today's cleaning names; 4/5, 8/9, 12/13 name and title of
    # the chair, worship leader and usher; 15 next week's cleaning names; 16 today's heading.
    band = rect(2, "Header Band", Box(0, 0, SLIDE_W, HEADER_H), NAVY)
    next_head = shape(3, "Next Week Heading", Box(MARGIN, 0, CONTENT_W, HEADER_H),
                      [para(run("下主日(6/21)服事輪值", 3400, WHITE, b=True))], anchor="ctr")
    today_names = shape(4, "Today Cleaning Names", Box(5650000, 1950000, 2936800, 2400000),
                        [para(run("黃家, 劉家", 2600, INK, b=True), algn="ctr", line=120000)], anchor="t")

    def duty(zh: str, en: str, name: str, title: str) -> str:
        return para([run(zh, 2600, NAVY, b=True), run(f" {en}：", 1600, MUTED, font=EN_BODY),
                     run(name, 2600, INK, b=True), run(title, 2200, INK)], after=900)

    roster = shape(5, "Next Week Roster", Box(MARGIN, 1150000, 5000000, 3500000), [
        duty("主席", "Chair", "王大明 ", "弟兄"),
        duty("領詩", "Worship", "林美恩 ", "姊妹"),
        duty("招待", "Usher", "陳志強 ", "弟兄 "),
        para([run("清潔：", 2600, NAVY, b=True), run("張家, 李家", 2600, INK, b=True)]),
    ])
    card = rect(6, "Today Card", Box(5600000, 1150000, 3086800, 3450000), "EFE8DA")
    today_head = shape(7, "Today Heading", Box(5600000, 1250000, 3086800, 600000),
                       [para(run("今日(6/14)清潔輪值", 2000, GOLD, b=True), algn="ctr")], anchor="ctr",
                       insets=(45700, 45700, 45700, 45700))
    return Slide(PAPER_BG).add(band, next_head, card, today_names, roster, today_head, footer(8))


def verse_of_week() -> Slide:
    # The verse box is named "Google Shape;475;…" and holds runs 16 (the verse) to 19; the
    # sixteen runs before it are the heading, the four steps and the caption.
    head = shape(2, "Verse Heading", Box(0, 0, SLIDE_W, HEADER_H), [para([
        run("本週", 3600, SOFT_GOLD, b=True), run("金句", 3600, WHITE, b=True), run(" ", 3600, WHITE),
        run("Verse of the Week", 2000, MIST, font=EN_BODY)])], fill=NAVY, anchor="ctr",
        insets=(MARGIN, 45700, MARGIN, 45700))
    steps = [("讀", "Read"), ("想", "Reflect"), ("背", "Memorize"), ("行", "Live")]
    sidebar = shape(3, "Steps", Box(MARGIN, 1150000, 1750000, 3450000),
                    [para([run(zh, 3200, WHITE, b=True, font=KAI), run("  " + en, 1400, MIST, font=EN_BODY)],
                          after=900) for zh, en in steps], fill=INK, anchor="ctr",
                    insets=(228600, 91440, 91440, 91440))
    caption = shape(4, "Caption", Box(2450000, 1150000, 6240000, 420000), [para([
        run("每週一節", 1800, GOLD, b=True), run("，", 1800, GOLD, b=True), run("藏在心裡", 1800, GOLD, b=True),
        run("  Hide God’s word in your heart", 1400, MUTED, i=True, font=EN_BODY)])], anchor="ctr")
    verse = shape(5, "Google Shape;475;p35", Box(2450000, 1560000, 6236800, 3140000), [
        para(run("「你們要先求他的國和他的義，這些東西都要加給你們了。」", 3600, INK, b=True), line=105000, after=400),
        para(run("馬太福音 6:33", 2400, NAVY), algn="r", after=600),
        para(run("But seek first God’s Kingdom and his righteousness; and all these things will be given to "
                 "you as well.", 1800, MUTED, i=True, font=EN_BODY), after=200),
        para(run("Matthew 6:33", 1600, NAVY, font=EN_BODY), algn="r"),
    ], anchor="t")
    return Slide(PAPER_BG).add(head, sidebar, caption, verse, footer(6))


def doxology() -> Slide:
    # Picture 486 ("Google Shape;486;p37") is the video thumbnail the interface links to the
    # doxology video; it already sits where the player's thumbnail goes. No timing here: the
    # interface adds the audio's timing tree.
    s = Slide(SECTION_BG)
    thumb = s.image("doxology.jpg")
    lyrics = shape(2, "Doxology", Box(0, 0, SLIDE_W, SLIDE_H), [
        para(run("三一頌", 5400, WHITE, b=True, font=KAI), algn="ctr"),
        para(run("DOXOLOGY", 1800, SOFT_GOLD, b=True, font=EN_BODY), algn="ctr", after=1600),
        para(run("讚美真神萬福之根，世上萬民讚美主恩，", 3000, WHITE), algn="ctr", after=300),
        para(run("天使天軍讚美主名，讚美聖父聖子聖靈。阿們。", 3000, WHITE), algn="ctr", after=1400),
        para(run("Praise God, from whom all blessings flow; praise Him, all creatures here below;", 1600, MIST,
                 i=True, font=EN_BODY), algn="ctr"),
        para(run("praise Him above, ye heavenly host; praise Father, Son, and Holy Ghost. Amen.", 1600, MIST,
                 i=True, font=EN_BODY), algn="ctr"),
    ], anchor="ctr")
    return s.add(lyrics, picture(486, "Google Shape;486;p37", Box(80000, 40000, 1200000, 900000), thumb,
                                 title="三一頌 Doxology"))


def plain_note(zh: str, en: str) -> Slide:
    """Slides the bulletin never shows (3, 7, 9, 21-23): kept simple and valid."""
    return reading(zh, en, [para(run(zh, 3600, NAVY, b=True), algn="ctr", after=600),
                            para(run(en, 2000, MUTED, font=EN_BODY), algn="ctr")],
                   Box(MARGIN, 1800000, CONTENT_W, 1800000))


SAMPLE_BIRTHDAYS = [["王小明", "李美玲", "陳大衛"], ["張心怡", "David Lin", "黃約翰"]]


def template_slides() -> list[Slide]:
    """The 38 slides, in presentation order; part N is slide N."""
    return [
        cover(),                                                        # 1 cover
        pre_service(),                                                  # 2 pre-service prayer
        plain_note("請將手機調至靜音", "Please silence your phone"),        # 3 (never shown)
        scripture_intro(),                                              # 4 scripture
        scripture_chinese(),                                            # 5
        scripture_english(),                                            # 6
        plain_note("回應詩歌", "Hymn of Response"),                        # 7 (never shown)
        section_title("敬拜讚美", "Praise & Worship"),                     # 8 worship
        plain_note("默禱", "Silent Prayer"),                              # 9 (never shown)
        section_title("聖餐", "Holy Communion"),                          # 10 communion
        communion_reading("設立聖餐", "The Lord’s Supper",
                          "我當日傳給你們的，原是從主領受的，就是主耶穌被賣的那一夜，拿起餅來，祝謝了，就擘開，說："
                          "「這是我的身體，為你們捨的。你們應當如此行，為的是記念我。」", "哥林多前書 11:23-24",
                          "The Lord Jesus on the night in which he was betrayed took bread. When he had given thanks, "
                          "he broke it and said, “Take, eat. This is my body, which is broken for you. Do this in "
                          "memory of me.”", "1 Corinthians 11:23-24"),
        communion_reading("領杯", "The Cup",
                          "飯後，也照樣拿起杯來，說：「這杯是用我的血所立的新約。你們每逢喝的時候，要如此行，為的是記念我。」",
                          "哥林多前書 11:25",
                          "In the same way he also took the cup after supper, saying, “This cup is the new covenant "
                          "in my blood. Do this, as often as you drink, in memory of me.”", "1 Corinthians 11:25"),
        communion_reading("直等到他來", "Until He Comes",
                          "你們每逢吃這餅，喝這杯，是表明主的死，直等到他來。", "哥林多前書 11:26",
                          "For as often as you eat this bread and drink this cup, you proclaim the Lord’s death "
                          "until he comes.", "1 Corinthians 11:26"),
        section_title("歡迎新朋友", "Welcome"),                             # 14 welcome
        section_title("兒童及青少年禱告", "Youth & Children Prayer"),         # 15
        section_title("見證分享", "Testimony"),                            # 16
        section_title("主日信息", "Sunday Message"),                       # 17 message title
        section_title("大家庭時間", "Family Time"),                         # 18
        offering_report(),                                              # 19 offering
        section_title("奉獻禱告", "Offering Prayer"),                       # 20
        plain_note("新朋友介紹", "Introducing Newcomers"),                  # 21 (never shown)
        plain_note("代禱事項", "Prayer Requests"),                         # 22 (never shown)
        plain_note("感恩分享", "Thanksgiving"),                            # 23 (never shown)
        birthday_slide(6, SAMPLE_BIRTHDAYS),                            # 24 birthdays
        announcement("秋季退修會報名開始", ["日期：10月10日至12日", "地點：山景營地",
                                     "請於9月底前向招待處報名。"]),                # 25 announcement model
        announcement("特別感謝", ["感謝各位弟兄姊妹在義賣活動中的擺上，", "所得將全數用於宣教事工。"]),  # 26
        baptism(),                                                      # 27 baptism
        meetings("常態聚會", "Regular Schedule", [                         # 28 meetings, regular
            ("週二", "晚上 7:30", "禱告會"), ("週三", "晚上 8:00", "線上查經班"),
            ("週五", "晚上 7:30", "青少年團契"), ("週六", "上午 10:00", "姊妹會"),
            ("週日", "上午 9:30", "主日學")]),
        meetings("夏季時間", "Summer Schedule", [                          # 29 alternate schedule
            ("週二", "晚上 7:30", "禱告會（線上）"), ("週四", "晚上 7:30", "職青小組"),
            ("週五", "晚上 7:00", "家庭小組"), ("週六", "上午 8:00", "晨禱會"),
            ("週日", "下午 1:30", "詩班練習")]),
        meetings("假期調整", "Holiday Week", [                             # 30 meetings paused
            ("週二", "禱告會", "本週暫停"), ("週三", "查經班", "本週暫停"),
            ("週五", "晚上 7:30", "聯合小組"), ("週日", "上午 9:30", "主日學")]),
        staff_meeting(),                                                # 31
        rotation(),                                                     # 32
        future_testimony(),                                             # 33
        service_roster(),                                               # 34
        verse_of_week(),                                                # 35
        section_title("各部門報告", "Department Reports"),                  # 36
        doxology(),                                                     # 37
        section_title("祝福", "Benediction"),                             # 38
    ]


# --- theme slides for the built-in holidays and activities --------------------------------------

THEMES = {
    # key: (title, English title, verse, reference, English verse, English reference, gradient)
    "christmas": ("聖誕快樂", "Merry Christmas", "因今天在大衛的城裡，為你們生了救主，就是主基督。", "路加福音 2:11",
                  "For there is born to you today, in David’s city, a Savior, who is Christ the Lord.", "Luke 2:11",
                  ("6B0F1A", "1F4D2B")),
    "new_year": ("新年蒙福", "Happy New Year", "看哪，我要做一件新事；如今要發現，你們豈不知道嗎？", "以賽亞書 43:19",
                 "Behold, I will do a new thing. It springs out now. Don’t you know it?", "Isaiah 43:19",
                 ("0B2545", "4B2C6F")),
    "thanksgiving": ("感恩節", "Give Thanks", "當稱謝進入他的門，當讚美進入他的院；當感謝他，稱頌他的名！", "詩篇 100:4",
                     "Enter into his gates with thanksgiving, and into his courts with praise. Give thanks to him, "
                     "and bless his name.", "Psalm 100:4", ("5A2E0E", "7A4312")),
    "easter": ("主復活了", "He Is Risen", "他不在這裡，照他所說的，已經復活了。", "馬太福音 28:6",
               "He is not here, for he has risen, just like he said.", "Matthew 28:6", ("0E4D4A", "1F5A43")),
    "mothers_day": ("母親節快樂", "Happy Mother’s Day", "她的兒女起來稱她有福；她的丈夫也稱讚她。", "箴言 31:28",
                    "Her children rise up and call her blessed. Her husband also praises her.", "Proverbs 31:28",
                    ("6A1E3C", "8E3A58")),
    "fathers_day": ("父親節快樂", "Happy Father’s Day", "父親怎樣憐恤他的兒女，耶和華也怎樣憐恤敬畏他的人！", "詩篇 103:13",
                    "Like a father has compassion on his children, so Yahweh has compassion on those who fear him.",
                    "Psalm 103:13", ("13304F", "2F5F86")),
    "chinese_new_year": ("新春蒙福", "Happy Chinese New Year", "這是耶和華所定的日子，我們在其中要高興歡喜！", "詩篇 118:24",
                         "This is the day that Yahweh has made. We will rejoice and be glad in it!", "Psalm 118:24",
                         ("8E0E12", "B3261E")),
    "good_friday": ("受難日", "Good Friday", "因他受的刑罰，我們得平安；因他受的鞭傷，我們得醫治。", "以賽亞書 53:5",
                    "The punishment that brought our peace was on him; and by his wounds we are healed.", "Isaiah 53:5",
                    ("1A1026", "3D1F4F")),
    "special_meeting": ("特別聚會", "Special Meeting", "都恆心遵守使徒的教訓，彼此交接，擘餅，祈禱。", "使徒行傳 2:42",
                        "They continued steadfastly in the apostles’ teaching and fellowship, in the breaking of "
                        "bread, and prayer.", "Acts 2:42", ("0B2545", NAVY)),
    "retirement": ("退修會", "Retreat", "我要向山舉目；我的幫助從何而來？我的幫助從造天地的耶和華而來。", "詩篇 121:1-2",
                   "I will lift up my eyes to the hills. Where does my help come from? My help comes from Yahweh, "
                   "who made heaven and earth.", "Psalm 121:1-2", ("1F3B2D", "2C5039")),
    "outing": ("教會郊遊", "Church Outing", "看哪，弟兄和睦同居是何等地善，何等地美！", "詩篇 133:1",
               "See how good and how pleasant it is for brothers to live together in unity!", "Psalm 133:1",
               ("1A4428", "2F6130")),
}


EMBLEMS = {
    "christmas": "star.png", "new_year": "burst.png", "thanksgiving": "wheat.png", "easter": "sunrise.png",
    "mothers_day": "heart.png", "fathers_day": "heart.png", "chinese_new_year": "lantern.png",
    "good_friday": "cross.png", "special_meeting": "dove.png", "retirement": "mountains.png", "outing": "tree.png",
}


def theme_slide(key: str) -> Slide:
    # Built like the announcement slide (one bottom-anchored title, one top-anchored body) so the
    # slide reads as part of the same deck wherever it is placed; the emblem stands to the right.
    title, en_title, verse, ref, verse_en, ref_en, (top, bottom) = THEMES[key]
    s = Slide(gradient_bg([(0, top), (100000, bottom)]))
    emblem = s.image(EMBLEMS[key])
    size = 2300000
    text_w = CONTENT_W - size - 300000
    return s.add(
        shape(2, "Theme Title", Box(MARGIN, 230000, text_w, 1150000), [
            para(run(title, 4400, scheme="lt1", b=True, font=SLAB)),
            para(run(en_title, 2000, MIST, font=SLAB))], anchor="b"),
        rect(3, "Accent", Box(MARGIN, 1450000, 1100000, 38100), SOFT_GOLD),
        shape(4, "Theme Body", Box(MARGIN, 1650000, text_w, 3150000), [
            para(run(f"「{verse}」", 2800, scheme="lt1"), line=115000, after=300),
            para(run(ref, 1800, SOFT_GOLD), algn="r", after=1000),
            para(run(verse_en, 1600, MIST, i=True, font=EN_BODY), after=200),
            para(run(ref_en, 1400, SOFT_GOLD, font=EN_BODY), algn="r"),
        ], anchor="t"),
        picture(5, "Emblem", Box(SLIDE_W - MARGIN - size, (SLIDE_H - size) // 2, size, size), emblem),
    )


BIRTHDAY_MONTHS = range(1, 13)


def birthday_deck(month: int) -> list[Slide]:
    return [birthday_slide(month, None)]


