'use strict';
// The data every session starts with. Each session gets its own deep copy,
// so a test may change it freely. Add new kinds of data here, in one place.

const ACCESS_TOKEN = 'seed-token-7f3a9c2e';

// A task as the service describes it, with its defaults.
function task(fields) {
  return {
    status: 'open', is_open: true, priority_weight: 21, is_bug: false, is_starred: false, id_assigned_user: 101,
    id_category: null, dta_due_on: null, is_block_due_on: false, watchersExclude: [],
    author_name: 'Bob Sample', dta_create: '2024-03-01 09:00:00', ...fields,
  };
}

// A comment as the service describes it, with its defaults. "share_hash"
// is the service's own: it is never sent.
function comment(fields) {
  return {
    type: 'simple', depth: 1, text: '', author_name: 'Bob Sample', author_avatar: '',
    is_read: false, dta_create: '2024-03-05 10:00:00', id_user: 102, is_active: true,
    is_edited: false, seen_by: [], sections: [], comment_files: [], ...fields,
  };
}

// An attachment of a comment.
function commentFile(id, name, fields = {}) {
  return {
    id, file_name: name, base_name: name.replace(/\.[^.]*$/, ''), is_audio: false,
    info: {
      medium: { url: `https://files.tavo.test/c/${id}/medium.png`, sizes: { w: 320, h: 200 } },
      file: { url: `https://files.tavo.test/c/${id}/${name}`, sizes: { w: 1280, h: 800 } },
    }, ...fields,
  };
}

// A voice message or video of a comment on the files route (files.js).
function mediaFile(filesBase, id, name, fixture, fields) {
  return {
    id, file_name: name, base_name: name.replace(/\.[^.]*$/, ''), is_audio: false,
    info: { file: { url: `${filesBase}/${fixture}`, sizes: { w: 320, h: 240 } },
            medium: { url: `${filesBase}/clip-thumb.png`, sizes: { w: 320, h: 240 } } },
    ...fields,
  };
}

// The help texts, read as shared comments by a hash that needs encoding.
const HELP_HASH = 'help+7f/Q=1&x';

const crypto = require('crypto');

const md5 = (text) => crypto.createHash('md5').update(text).digest('hex');
// A date-time in the service's form ("yyyy-MM-dd HH:mm:ss", UTC).
const serviceDate = (ms) => new Date(ms).toISOString().slice(0, 19).replace('T', ' ');

// 1030 tasks of project 203 with varied flags, for paging and sorting.
function backlog() {
  return Array.from({ length: 1030 }, (_, i) => task({
    id: 1001 + i, id_project: 203, number: 100 + i, name: `Backlog item ${i + 1}`,
    description: `Backlog item ${i + 1}: details`,
    priority_weight: 21 + (i % 4), is_starred: i % 7 === 0, unread_events: i % 11 === 0 ? 1 : 0,
    is_open: i % 3 !== 2, status: i % 3 !== 2 ? 'open' : 'closed',
    id_assigned_user: i % 2 === 0 ? 101 : 102, author_name: 'Bob Sample',
    assignee_name: i % 2 === 0 ? 'Ada Example' : 'Bob Sample',
    dta_create: serviceDate(Date.UTC(2024, 0, 1) + i * 3600e3),
    dta_last_event: serviceDate(Date.UTC(2024, 2, 1) - i * 60e3),
  }));
}

function seed(filesBase) {
  return {
    accessToken: ACCESS_TOKEN,
    companies: [
      {
        id: 11, id_user: 101, uid: 'acme-uid', name: 'Acme Works', timezone: 'Europe/Berlin',
        timezone_offset: 60, screens_interval: 300, screens_quality: 'hd', is_my: true,
      },
      {
        id: 12, id_user: 102, uid: 'orbit-uid', name: 'Orbit Labs', timezone: 'UTC',
        timezone_offset: 0, screens_interval: 0, screens_quality: 'fullhd', is_my: false,
      },
    ],
    users: [
      {
        id: 101, id_company: 11, name: 'Ada Example', email: 'ada@example.test',
        role: 'owner', avatar_url: '', is_online: 1, is_timer_online: 0, is_active: true,
        timezone_offset: 60, dta_activity: '2024-03-05 14:07:09',
      },
      {
        id: 102, id_company: 11, name: 'Bob Sample', email: 'bob@example.test',
        role: 'member', avatar_url: '', is_online: 0, is_timer_online: 0, is_active: true,
        timezone_offset: 60, dta_activity: '2024-03-04 09:00:00',
      },
    ],
    // Project 202 is hidden by the account; 206 is archived (not active).
    projects: [
      { id: 201, id_company: 11, name: 'Website', position: 1, is_active: true },
      { id: 202, id_company: 11, name: 'Mobile app', position: 2, is_active: true },
      { id: 203, id_company: 11, name: 'Backlog', position: 3, is_active: true },
      { id: 204, id_company: 11, name: 'Design system', position: 4, is_active: true },
      { id: 205, id_company: 11, name: 'Internal tools', position: 5, is_active: true },
      { id: 206, id_company: 11, name: 'Old site', position: 6, is_active: false },
      // Orbit Labs has projects of its own: switching company shows them.
      { id: 251, id_company: 12, name: 'Ground station', position: 1, is_active: true },
      { id: 252, id_company: 12, name: 'Telemetry', position: 2, is_active: true },
    ],
    tasks: [
      task({ id: 301, id_project: 201, number: 7, name: 'Landing page', id_category: 501 }),
      task({ id: 302, id_project: 201, number: 8, name: 'Contact form', priority_weight: 25,
             is_starred: true, watchersExclude: [{ id_user: 102 }] }),
      task({ id: 303, id_project: 202, number: 3, name: 'Sign-in screen', is_bug: true }),
      // A name that only a fully encoded keyword finds ("+", "&", "=", "#").
      task({ id: 304, id_project: 201, number: 9, name: 'Port c++ & a=b #1 parser',
             dta_last_event: '2024-03-01 08:00:00' }),
      // Orbit Labs' tasks (project 251 and 252).
      task({ id: 351, id_project: 251, number: 31, name: 'Antenna alignment',
             author_name: 'Bob Sample' }),
      task({ id: 352, id_project: 251, number: 32, name: 'Uplink checklist', is_bug: true }),
      task({ id: 353, id_project: 252, number: 33, name: 'Telemetry dashboard',
             id_assigned_user: 102, assignee_name: 'Bob Sample' }),
      // The backlog: more than one page of 1000 for the page finder. In id
      // order task 1001 + i stands at position i.
      ...backlog(),
    ],
    // Task categories; is_auto 1 marks a suggested category.
    categories: [
      { id: 501, id_project: 201, name: 'Frontend', cnt_use: 3, is_auto: 0 },
      { id: 502, id_project: 201, name: 'Backend', cnt_use: 1, is_auto: 0 },
      { id: 503, id_project: 201, name: 'Accessibility', cnt_use: 0, is_auto: 1 },
      { id: 504, id_project: 202, name: 'Design', cnt_use: 2, is_auto: 0 },
    ],
    // The user's uploaded screenshots and videos, newest first.
    drawScreens: Array.from({ length: 9 }, (_, i) => ({
      id: 690 - i, type: i % 4 === 3 ? 'video' : 'image',
      dta_create: `2024-03-0${9 - i} 1${i}:07:09`,
      url: `https://files.tavo.test/${690 - i}/shot.${i % 4 === 3 ? 'mp4' : 'jpg'}`,
      is_shared: false, hash: `seedhash${i}`, shared_url: null, activated: false,
    })),
    // Task 301 (number 7) has two comments, task 302 (number 8) 25 for
    // paging, task 303 none; three help texts are shared by HELP_HASH.
    comments: [
      comment({ id: 401, id_issue: 301, text: 'Looks good.' }),
      comment({
        id: 402, id_issue: 301, id_user: 101, author_name: 'Ada Example', depth: 2,
        text: '<p>See <a href="#file-901">the mock-up</a>.</p>', sections: ['sec-a', 'sec-b'],
        seen_by: [{ id_user: 102 }], dta_create: '2024-03-05 10:05:00',
        comment_files: [commentFile(901, 'mock.png'), commentFile(902, 'notes.txt')],
      }),
      ...Array.from({ length: 25 }, (_, i) => comment({
        id: 410 + i, id_issue: 302, text: `Step ${i + 1}`, sections: i % 5 === 0 ? ['s'] : [],
      })),
      // Task 304 (number 9): a voice message, a video and a video that
      // cannot be decoded, served by the files route; the first two sit in
      // the text, so the thread shows them. Then a comment with links and
      // one with a picture and its caption.
      comment({
        id: 470, id_issue: 304, dta_create: '2024-03-05 11:00:00',
        text: '<div>Recorded it.</div>'
          + '<div><a href="' + filesBase + '/voice.ogg" class="bu-file" data-id="905">'
          + 'voice_message.ogg</a></div>'
          + '<div class="bu-video-wrapper"><video class="bu-video" data-id="906" width="320"'
          + ' height="[240]"><source type="video/mp4" src="' + filesBase + '/clip.mp4" /><a'
          + ' class="bu-video-fallback-link" href="' + filesBase + '/clip.mp4"><img'
          + ' class="bu-video-fallback-img" src="' + filesBase + '/clip-thumb.png" width="320"'
          + ' height="240" alt="Poster-906" /></a></video></div>',
        comment_files: [
          mediaFile(filesBase, 905, 'voice_message.ogg', 'voice.ogg', {
            is_audio: true, duration: 2000,
            audio_wave_form: Array.from({ length: 48 }, (_, i) => 20 + ((i * 37) % 100)),
          }),
          mediaFile(filesBase, 906, 'clip.mp4', 'clip.mp4', { duration: 2000 }),
          mediaFile(filesBase, 907, 'broken.mp4', 'corrupt.mp4', { duration: 2000 }),
        ],
      }),
      comment({
        id: 471, id_issue: 304, dta_create: '2024-03-05 11:05:00',
        text: '<div>The draft is at <a href="https://docs.example.test/draft?a=1&amp;b=2">'
          + 'the draft page</a>, notes at https://notes.example.test/9</div>',
      }),
      comment({
        id: 472, id_issue: 304, dta_create: '2024-03-05 11:10:00',
        text: '<div class="bu-image-wrapper"><img class="bu-image" data-id="908" src="'
          + filesBase + '/picture.png" width="320" height="200" alt="Screenshot-908" />'
          + '<div class="bu-image-comment">The parser\'s test card</div></div>',
        comment_files: [{
          id: 908, file_name: 'card.png', base_name: 'card', is_audio: false, is_image: true,
          info: { file: { url: `${filesBase}/picture.png`, sizes: { w: 320, h: 200 } },
                  medium: { url: `${filesBase}/picture.png`, sizes: { w: 320, h: 200 } } },
        }],
      }),
      comment({ id: 480, id_issue: 351, text: '<div>Dish is 2 degrees off; fixing.</div>' }),
      ...Array.from({ length: 3 }, (_, i) => comment({
        id: 460 + i, id_issue: 0, type: 'system', text: `Help ${i + 1}`, share_hash: HELP_HASH,
      })),
    ],
    // Unread events per task and per project, as the service counts them.
    unreadByTask: [{ id: 301, unread_events: 2 }, { id: 303, unread_events: 5 }],
    unreadByProject: [{ id_project: 201, count: 3 }, { id_project: 202, count: 1 }],
    // Tracked timers that "timers/issues-stats" sums up, by note hash
    // ("project|task|note", an id of -1 written as nothing): task 301 of
    // project 201 without a note, and the "Without task" task of project 201
    // (one timer this month, one long ago).
    statsTimers: [
      { id: 901, id_user: 101, id_project: 201, id_issue: 301, dta_start: '2024-05-02 10:00:00',
        spent_sec: 1200, is_bug: false, note: '', note_hash: md5('201|301|') },
      { id: 902, id_user: 101, id_project: 201, id_issue: 301, dta_start: '2024-05-03 11:00:00',
        spent_sec: 600, is_bug: true, note: '', note_hash: md5('201|301|') },
      { id: 903, id_user: 101, id_project: 201, id_issue: null, dta_start: '2020-01-10 09:00:00',
        spent_sec: 900, is_bug: false, note: 'Without task', note_hash: md5('201||Without task') },
      { id: 904, id_user: 101, id_project: 201, id_issue: null, dta_start: serviceDate(Date.now()),
        spent_sec: 300, is_bug: false, note: 'Without task', note_hash: md5('201||Without task') },
      { id: 905, id_user: 101, id_project: 201, id_issue: null, dta_start: serviceDate(Date.now()),
        spent_sec: 120, is_bug: true, note: 'Without task', note_hash: md5('201||Without task') },
    ],
    // Generic rows for the paging tests of the request layer.
    items: Array.from({ length: 45 }, (_, i) => ({ id: i + 1, name: `item ${i + 1}` })),
    // The signed-in user's account (user 101): credentials for "auth/login"
    // and the parts of the start-up data ("auth/init") that are not above.
    account: {
      userId: 101,
      email: 'ada@example.test',
      password: 'correct horse battery',
      userSettings: {
        hide_inactive_users: true, hide_inactive_projects: false, submit_key: 'ctrl_enter',
        email_signature: '-- Ada', lang: 'en-US', issues_thumb: 'small',
        tasks_with_event_on_top: true, is_preview_in_notification: true,
        is_sound_on_notification: false, is_show_hidden_chats: false, mute_until_period: 0,
      },
      authItems: { owner: true, coder: true },
      hiddenProjects: [202],
      // The client settings as the service keeps them ("settings-global/update"
      // replaces them): one key per object, colours as 0xRRGGBB numbers.
      clientSettings: [
        { showMainWindowSequence: 'Ctrl+Alt+1' },
        { captureFrameKeySequence: 'Alt+2' },
        { videoRecordKeySequence: 'Ctrl+Shift+`' },
        { startStopKeySequence: 'Ctrl+Alt+S' },
        { windowWithChatKeySequence: 'Ctrl+Alt+Q' },
        { sendCommentKeySequence: 'Ctrl+Return' },
        { showChannelsArchive: false },
        { rectangleColor: 0x1e90ff }, { rectangleWidth: 4 },
        { arrowColor: 0xff8000 }, { arrowLineWidth: 6 },
        { lineColor: 0x00a000 }, { lineWidth: 3 },
        { polyLineColor: 0x800080 }, { polyLineWidth: 5 },
        { textColor: 0x202020 }, { textSize: 18 },
        { autoselectPainterTool: 2 }, { autoselectPainterToolEnabled: true },
        { showFloatingPanel: false }, { showTimeTrackingElements: true },
      ],
    },
    // Who works on which project ("users/by-project?id=").
    projectUsers: { 201: [101, 102], 202: [101], 251: [101, 102], 252: [101, 102] },
    // Users of other companies, found only through "users/foreign".
    foreignUsers: [
      {
        id: 901, id_company: 77, name: 'Cleo Outside', email: 'cleo@elsewhere.test',
        role: 'member', avatar_url: '', is_online: 0, is_timer_online: 0,
        timezone_offset: -300, dta_activity: '2024-02-28 18:30:00',
      },
    ],
    // Tracked seconds per day and user ("timers/aggregate"); a day without
    // spent_sec is one the service lists with "data": null.
    dayTotals: {
      101: [
        { date: '2024-02-29', spent_sec: 7200, spent_sec_bug: 600 },
        { date: '2024-03-01', spent_sec: 3600, spent_sec_bug: 0 },
        { date: '2024-03-02' },
        { date: '2024-03-04', spent_sec: 5400, spent_sec_bug: 1800 },
        { date: '2024-03-05', spent_sec: 1200, spent_sec_bug: 300 },
      ],
      102: [{ date: '2024-03-05', spent_sec: 999, spent_sec_bug: 0 }],
    },
    // Whether a comment made by "comments/create" or "comments/reply" is
    // announced to the session's sockets (lib/comments.js); off, so that a
    // test of the editor sees only what the client itself announces.
    announceComments: false,
    // What clients sent (timers, screenshots, activity ...), filled by routes.
    stored: {},
  };
}

module.exports = { seed, task, ACCESS_TOKEN, HELP_HASH };
