// Test fixtures: `service` is one real service per worker (shared by that worker's tests);
// `freshService` is a new, empty one for a test that needs an empty database.
// `baseURL` points at the worker's service, so `page.goto('/')` opens the interface.
import { test as base, expect } from '@playwright/test';
import { startService, type Service } from './service';

export const test = base.extend<{ freshService: Service }, { service: Service }>({
  service: [
    async ({}, use) => {
      const service = await startService();
      await use(service);
      await service.stop();
    },
    { scope: 'worker' },
  ],
  freshService: async ({}, use) => {
    const service = await startService();
    await use(service);
    await service.stop();
  },
  baseURL: async ({ service }, use) => use(service.baseURL),
});

export { expect, startService };
export type { Service };
