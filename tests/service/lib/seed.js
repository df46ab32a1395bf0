'use strict';
// The data every session starts with. Each session gets its own deep copy,
// so a test may change it freely. Add new kinds of data here, in one place.

const ACCESS_TOKEN = 'seed-token-7f3a9c2e';

function seed() {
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
        role: 'owner', avatar_url: '', is_online: 1, is_timer_online: 0,
        timezone_offset: 60, dta_activity: '2024-03-05 14:07:09',
      },
      {
        id: 102, id_company: 11, name: 'Bob Sample', email: 'bob@example.test',
        role: 'member', avatar_url: '', is_online: 0, is_timer_online: 0,
        timezone_offset: 60, dta_activity: '2024-03-04 09:00:00',
      },
    ],
    projects: [
      { id: 201, id_company: 11, name: 'Website' },
      { id: 202, id_company: 11, name: 'Mobile app' },
    ],
    tasks: [
      { id: 301, id_project: 201, name: 'Landing page' },
      { id: 302, id_project: 201, name: 'Contact form' },
      { id: 303, id_project: 202, name: 'Sign-in screen' },
    ],
    comments: [
      { id: 401, id_issue: 301, id_user: 102, text: 'Looks good.' },
    ],
    // Generic rows for the paging tests of the request layer.
    items: Array.from({ length: 45 }, (_, i) => ({ id: i + 1, name: `item ${i + 1}` })),
    // What clients sent (timers, screenshots, activity ...), filled by routes.
    stored: {},
  };
}

module.exports = { seed, ACCESS_TOKEN };
